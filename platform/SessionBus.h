#pragma once
// The desktop's session bus, as every part of the program that speaks
// D-Bus finds it (the tray icon, the program's own service, kestrelctl),
// and the small readers of libdbus messages they share.  Any thread.
#include <dbus/dbus.h>

#include <functional>
#include <string>

namespace platform {

// The session bus as the desktop announces it, without starting one: a
// program run from a console without a desktop session must not launch a
// bus.  Empty when there is none.
std::string SessionBusAddress();

// Calls `entry` with the key and the variant of each entry of the a{sv}
// that `dict` points at (an iterator on the array itself).
void ForEachVariantEntry(DBusMessageIter* dict, const std::function<void(const char* key, DBusMessageIter* variant)>& entry);

}  // namespace platform
