#pragma once
// The tray icon as a StatusNotifierItem on the D-Bus session bus (libdbus).
// The item is offered only where the session bus has a
// org.kde.StatusNotifierWatcher that has a host (a panel that shows the
// items); its method calls are answered on a thread of its own, which posts
// the owner's callback message.  Activate asks to show the window;
// ContextMenu asks for the program's own menu (the item offers no D-Bus
// menu, so hosts ask for it with ContextMenu).
// Create and the destructor: the UI thread.
#include <memory>
#include <string>

#include "platform/TrayIcon.h"

namespace platform {

// Null when there is no session bus, no watcher with a host, or the watcher
// does not take the item.
std::unique_ptr<TrayIcon> CreateStatusNotifierIcon(const TrayIconOptions& options);

}  // namespace platform
