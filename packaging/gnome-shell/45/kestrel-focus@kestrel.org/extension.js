// Kestrel's GNOME Shell extension (GNOME 45 and later): tells Kestrel which
// program's window is in front, so that the keyboard can switch to the
// profile the user gave that program.  GNOME publishes no window list to
// other programs; the extension runs inside GNOME Shell, so its calls come
// from the shell's own connection to the session bus, the only one Kestrel
// believes.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class KestrelFocus extends Extension {
    enable() {
        this._tracker = Shell.WindowTracker.get_default();
        this._focusSignal = global.display.connect('notify::focus-window', () => this._report());
        this._report();
    }

    disable() {
        global.display.disconnect(this._focusSignal);
        this._focusSignal = 0;
        this._tracker = null;
    }

    _report() {
        const window = global.display.focus_window;
        // No window in front (the focus on its way between two): nothing to say.
        if (!window)
            return;
        // The application's desktop file id without ".desktop"; a window
        // no application owns is named by its window class.
        const app = this._tracker.get_window_app(window);
        let id = app ? app.get_id() ?? '' : '';
        if (id.endsWith('.desktop'))
            id = id.slice(0, -'.desktop'.length);
        if (id === '' || id.startsWith('window:'))
            id = window.get_wm_class() ?? '';
        // Not started when Kestrel is not running; no answer is awaited.
        Gio.DBus.session.call('org.kestrel.Kestrel', '/org/kestrel/Kestrel', 'org.kestrel.Focus1',
            'WindowActivated', new GLib.Variant('(ss)', [id, window.get_title() ?? '']), null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}
