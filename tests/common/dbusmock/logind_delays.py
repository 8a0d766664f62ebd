'''python3-dbusmock's logind template, whose delay locks also say when
they are taken and let go: each Inhibit call and each release adds a line
"<CLOCK_MONOTONIC ns> take|release <what>" to the file named by
$KESTREL_TEST_INHIBIT_LOG, on the same clock as the virtual keyboard's
report log, so a test can put the two in order.'''
import os
import time

import dbus
from gi.repository import GLib
from dbusmock import mockobject
from dbusmock.templates.logind import *  # noqa: F401,F403 (the template's methods, and its names)
from dbusmock.templates import logind as _stock

BUS_NAME = _stock.BUS_NAME
MAIN_OBJ = _stock.MAIN_OBJ
MAIN_IFACE = _stock.MAIN_IFACE
SYSTEM_BUS = _stock.SYSTEM_BUS


def _note(event, what):
    path = os.environ.get('KESTREL_TEST_INHIBIT_LOG')
    if not path:
        return
    with open(path, 'a', encoding='utf-8') as log:
        log.write(f'{time.monotonic_ns()} {event} {what}\n')


def load(mock, parameters):
    _stock.load(mock, parameters)


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h')
def Inhibit(_, what, who, why, mode):
    if not hasattr(mockobject, 'inhibitors'):
        mockobject.inhibitors = []
    fd_r, fd_w = os.pipe()
    inhibitor = (what, who, why, mode, 1000, 123456)
    mockobject.inhibitors.append(inhibitor)
    _note('take', what)

    def dropped(fd, _condition):
        _note('release', what)
        os.close(fd)
        mockobject.inhibitors.remove(inhibitor)
        return False

    GLib.unix_fd_add_full(GLib.PRIORITY_HIGH, fd_r, GLib.IO_HUP, dropped)
    GLib.idle_add(os.close, fd_w)
    return fd_w
