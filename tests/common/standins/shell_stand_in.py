#!/usr/bin/python3
"""A desktop shell's stand-in on the session bus of a journey.

It owns the shell's name given as the first argument (org.gnome.Shell,
org.kde.KWin) and offers one method, org.kestrel.Test.Report(s app_id,
s title) on /org/kestrel/Test, which passes the report on to Kestrel's
org.kestrel.Focus1.WindowActivated from this connection, as the shell's
extension or script does from inside the shell, and answers with the
error's name, or an empty text when Kestrel took it.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Stand(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/kestrel/Test')
        self.bus = bus

    @dbus.service.method('org.kestrel.Test', in_signature='ss', out_signature='s')
    def Report(self, app_id, title):
        kestrel = self.bus.get_object('org.kestrel.Kestrel', '/org/kestrel/Kestrel', introspect=False)
        try:
            kestrel.WindowActivated(app_id, title, dbus_interface='org.kestrel.Focus1')
        except dbus.exceptions.DBusException as error:
            return error.get_dbus_name()
        return ''


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(sys.argv[1], bus, do_not_queue=True)
    stand = Stand(bus)
    print('owning', name.get_name(), flush=True)
    GLib.MainLoop().run()


if __name__ == '__main__':
    main()
