#pragma once
// Whether the user has left the computer alone for a while: the display
// server tells when no input came for the given time and again at the
// first input after it, by alarms (XSync's IDLETIME counter on X11), so
// nothing polls and nothing wakes while nothing happens.
//
// Threads: the watcher reads its own display connection on a thread of its
// own and calls the listener there.  SetTimeout and Available from any
// thread.  The destructor stops the thread; no call reaches the listener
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

class IdleWatcher {
 public:
  virtual ~IdleWatcher() = default;
  // 0 stops watching (an idle state ends with a call of OnIdle(false)).
  virtual void SetTimeout(std::chrono::milliseconds timeout) = 0;
  // Whether the display server offers the idle alarms.
  virtual bool Available() const = 0;
};

// `listener` outlives the watcher.  Without a display or its idle counter
// the watcher exists but is not Available().
std::unique_ptr<IdleWatcher> StartIdleWatcher(IdleListener& listener);

}  // namespace platform
