#pragma once
// Idleness on Wayland from the compositor's own idle notifications: one
// notification object with the timeout, whose idled event says that no
// input came for that long and whose resumed event comes with the first
// input after it.  ext_idle_notifier_v1 is taken where the compositor
// offers it, KDE's org_kde_kwin_idle otherwise (KWin, and sway before 1.8,
// which predates the other).  The watcher's own connection to the
// compositor is read on a thread of its own, which sleeps in poll() between
// the compositor's events: nothing polls and nothing wakes in between.
//
// Threads: as platform/IdleWatcher.h.  StartWaylandIdleWatcher on any
// thread; it waits for the compositor's first answer.
#include <chrono>
#include <memory>
#include <string>

#include "platform/IdleWatcher.h"

namespace platform {

// A watcher of the compositor at `displayName` (a socket name in
// $XDG_RUNTIME_DIR or an absolute path; $WAYLAND_DISPLAY when empty), or
// null when there is no Wayland display, it cannot be reached, offers
// neither idle protocol or no seat, or has not answered within `wait`.
// A watcher whose compositor goes away later ends an idle state with
// OnIdle(false) and is no longer Available().
std::unique_ptr<IdleWatcher> StartWaylandIdleWatcher(IdleListener& listener, const std::string& displayName = {},
                                                     std::chrono::milliseconds wait = std::chrono::seconds(1));

}  // namespace platform
