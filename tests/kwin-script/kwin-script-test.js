// Runs Kestrel's KWin script against a stand-in of what KWin gives a
// script (the workspace object with its activation signal, callDBus) and
// checks what it reports to Kestrel.  Exits non-zero on the first fault.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

const source = fs.readFileSync(process.argv[2], 'utf8');

function signal() {
  const handlers = [];
  return {connect: (handler) => handlers.push(handler), emit: (value) => handlers.forEach((h) => h(value)),
          handlers};
}

// Loads the script into a fresh KWin stand-in; `plasma` 6 names windows
// "window", 5 "client".
function load(plasma, active) {
  const calls = [];
  const activated = signal();
  const workspace = plasma === 6 ? {windowActivated: activated, activeWindow: active}
                                 : {clientActivated: activated, activeClient: active};
  const context = vm.createContext({
    workspace,
    callDBus: (...args) => calls.push(args),
  });
  vm.runInContext(source, context);
  return {calls, activated};
}

const kestrel = ['org.kestrel.Kestrel', '/org/kestrel/Kestrel', 'org.kestrel.Focus1', 'WindowActivated'];
const firefox = {desktopFileName: 'org.mozilla.firefox', resourceClass: 'firefox', caption: 'Start — Firefox'};
// An X11 window without a desktop file: its resource class.
const xterm = {desktopFileName: '', resourceClass: 'XTerm', caption: 'bash'};

const cases = [
  {name: 'the window in front when the script starts, by its desktop file', plasma: 6, active: firefox,
   then: [], want: [[...kestrel, 'org.mozilla.firefox', 'Start — Firefox']]},
  {name: 'nothing in front at the start: nothing reported', plasma: 6, active: null, then: [], want: []},
  {name: 'each activation, by resource class without a desktop file', plasma: 6, active: null,
   then: [xterm, null, firefox],
   want: [[...kestrel, 'XTerm', 'bash'], [...kestrel, 'org.mozilla.firefox', 'Start — Firefox']]},
  {name: 'Plasma 5 clients', plasma: 5, active: xterm, then: [firefox],
   want: [[...kestrel, 'XTerm', 'bash'], [...kestrel, 'org.mozilla.firefox', 'Start — Firefox']]},
  {name: 'a window without a caption', plasma: 6, active: {desktopFileName: 'steam', resourceClass: 'steam'},
   then: [], want: [[...kestrel, 'steam', '']]},
];

let failed = 0;
for (const c of cases) {
  const {calls, activated} = load(c.plasma, c.active);
  c.then.forEach((window) => activated.emit(window));
  try {
    assert.deepStrictEqual(calls, c.want);
    assert.strictEqual(activated.handlers.length, 1);
    console.log(`ok: ${c.name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAILED: ${c.name}\n${error.message}`);
  }
}
process.exit(failed === 0 ? 0 : 1);
