#pragma once
// Whether the user has left the computer alone for a while: the display
// server tells when no input came for the given time and again at the
// first input after it, by alarms (on Wayland the compositor's idle
// notifications, on X11 XSync's IDLETIME counter), so nothing polls and
// nothing wakes while nothing happens.
//
// Threads: the watcher reads its own display connection on a thread of its
// own and calls the listener there.  SetTimeout, Available and Source from
// any thread.  The destructor stops the thread; no call reaches the listener
// after it returns.
#include <chrono>
#include <memory>

namespace platform {

class IdleListener {
 public:
  virtual ~IdleListener() = default;
  // true: no input for the timeout; false: the first input after that.
  virtual void OnIdle(bool idle) = 0;
};

// Where the idle alarms come from.
enum class IdleSource {
  Unavailable,           // nowhere: the watcher is not Available()
  WaylandExtIdleNotify,  // the compositor's ext_idle_notifier_v1
  WaylandKdeIdle,        // KDE's org_kde_kwin_idle (KWin, sway before 1.8)
  XSyncIdleTime,         // the X server's IDLETIME counter
};

class IdleWatcher {
 public:
  virtual ~IdleWatcher() = default;
  // 0 stops watching (an idle state ends with a call of OnIdle(false)).
  virtual void SetTimeout(std::chrono::milliseconds timeout) = 0;
  // Whether the display server offers the idle alarms.
  virtual bool Available() const = 0;
  virtual IdleSource Source() const = 0;
};

// `listener` outlives the watcher.  In a Wayland session (WAYLAND_DISPLAY)
// the compositor's own idle notifications are taken where it offers them,
// ext-idle-notify before KDE's; otherwise the X server's idle counter
// (Xwayland's only sees input to X windows).  Without either the watcher
// exists but is not Available().
std::unique_ptr<IdleWatcher> StartIdleWatcher(IdleListener& listener);

}  // namespace platform
