// Kestrel's GNOME Shell extension for GNOME 43 and 44, whose extensions
// are not yet modules: tells Kestrel which program's window is in front
// (the GNOME 45 version beside this one says why and how).
const {Gio, GLib, Shell} = imports.gi;

class KestrelFocus {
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
        if (!window)
            return;
        const app = this._tracker.get_window_app(window);
        let id = app ? app.get_id() || '' : '';
        if (id.endsWith('.desktop'))
            id = id.slice(0, -'.desktop'.length);
        if (id === '' || id.startsWith('window:'))
            id = window.get_wm_class() || '';
        Gio.DBus.session.call('org.kestrel.Kestrel', '/org/kestrel/Kestrel', 'org.kestrel.Focus1',
            'WindowActivated', new GLib.Variant('(ss)', [id, window.get_title() || '']), null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}

function init() {
    return new KestrelFocus();
}
