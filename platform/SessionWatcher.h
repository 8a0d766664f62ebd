#pragma once
// What the desktop session is doing, as far as the keyboard's light cares:
// the computer is about to sleep or shut down (the session manager, logind,
// on the system bus), the session is locked (logind's LockedHint on the
// session object) and the screen saver is active (ActiveChanged of
// org.freedesktop.ScreenSaver and the GNOME, MATE, Cinnamon and KDE names on
// the session bus).
//
// Before sleep and before shutdown the watcher holds a delay lock of the
// session manager (Inhibit "sleep" and "shutdown", mode "delay"), so the
// computer waits until the program has written its light; the listener ends
// the wait with ReleaseSleepDelay / ReleaseShutdownDelay, or the session
// manager stops waiting after its own limit.  After a sleep the watcher
// takes a new lock for the next one.
//
// Without a system bus, without logind or without a session bus the
// watcher says nothing about what it cannot see: the program works as
// before.
//
// Threads: each bus is read on a thread of its own that sleeps until the
// bus has something (no polling).  The listener is called on those
// threads; it hands work on itself.  Release* may be called from any
// thread.  The destructor stops the threads and waits for them; no call
// reaches the listener after it returns, and any delay still held is
// released.
#include <memory>

namespace platform {

class SessionListener {
 public:
  virtual ~SessionListener() = default;
  // `starting` true: about to sleep, the delay is held; false: woke up.
  virtual void OnPrepareForSleep(bool starting) = 0;
  // `starting` true: about to shut down, the delay is held; false: the
  // shutdown was called off.
  virtual void OnPrepareForShutdown(bool starting) = 0;
  // The session manager's locked hint, once at the start and on each change.
  virtual void OnLockedHint(bool locked) = 0;
  // The screen saver's state, on each change.
  virtual void OnScreenSaverActive(bool active) = 0;
};

class SessionWatcher {
 public:
  virtual ~SessionWatcher() = default;
  // Lets the computer go on to sleep / shut down; nothing when no delay is
  // held.
  virtual void ReleaseSleepDelay() = 0;
  virtual void ReleaseShutdownDelay() = 0;
  // Whether the session manager was found (the delay locks work).
  virtual bool HasSessionManager() const = 0;
};

// Starts watching; `listener` outlives the watcher.
std::unique_ptr<SessionWatcher> StartSessionWatcher(SessionListener& listener);

}  // namespace platform
