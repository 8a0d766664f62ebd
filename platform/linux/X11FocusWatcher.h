#pragma once
// The program in front on X11: the window manager's _NET_ACTIVE_WINDOW on
// the root window, read on PropertyNotify events over a display connection
// of the watcher's own, in a thread of its own.
//
// Why not the UI thread's connection: a client has one event mask per
// window, so selecting PropertyChange on the root there would have to be
// merged with what the key capture and the tray select on it; and reading
// the class of a foreign window takes round trips (a frame's children too)
// that the UI loop should never wait for.  The thread costs nothing while
// nothing changes: it sleeps in poll() on the connection.
//
// Thread rules: as platform::FocusWatcher.
#include <memory>

#include "platform/FocusWatcher.h"

namespace platform {

// Null when there is no X display to connect to.
std::unique_ptr<FocusWatcher> StartX11FocusWatcher(FocusWatcher::Callback callback, const FocusWatcherOptions& options);

}  // namespace platform
