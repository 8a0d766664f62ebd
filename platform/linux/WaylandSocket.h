#pragma once
// Finding and reaching a Wayland compositor's socket for a connection of
// the program's own (the focus and idle watchers each have one).
//
// Threads: any; WaylandSocketPath reads the environment, so call it where
// nothing else changes it (the watchers call it before their threads start).
#include <string>

namespace platform {

// The socket's path for `displayName` (or $WAYLAND_DISPLAY when it is
// empty): a name without a folder lies in $XDG_RUNTIME_DIR, as for every
// Wayland client.  Empty when there is no name, or no runtime folder for a
// bare one.
std::string WaylandSocketPath(const std::string& displayName = {});

// A connected socket to the compositor at `path`, or -1 with errno set.
// libwayland's own wl_display_connect would take $WAYLAND_SOCKET first, a
// descriptor handed to this process for a connection of its own, and unset
// the variable while other threads may read the environment.
int ConnectWaylandSocket(const std::string& path);

}  // namespace platform
