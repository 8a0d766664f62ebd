#pragma once
// org.kestrel.Focus1: the desktop's shell (Kestrel's KWin script, its GNOME
// Shell extension) says which program's window came to the front, and the
// keyboard follows it as it follows the display server's own word.
// UI thread.
#include <dbus/dbus.h>

class KeyboardDlg;

namespace bus {

class ShellOwners;

// The reply to a Focus1 call: refused (AccessDenied) unless the caller
// owns the desktop shell's name.
DBusMessage* FocusCall(DBusMessage* call, const ShellOwners& shells, KeyboardDlg& window);

}  // namespace bus
