// Which idle alarms the program listens to: a Wayland compositor's own
// where it offers them, since Xwayland's idle counter only sees the input
// that goes to X windows; the X server's otherwise.
#include "platform/IdleWatcher.h"
#include "platform/linux/WaylandIdleWatcher.h"
#include "platform/linux/XIdleWatcher.h"

namespace platform {

std::unique_ptr<IdleWatcher> StartIdleWatcher(IdleListener& listener) {
  if (auto wayland = StartWaylandIdleWatcher(listener)) return wayland;
  return StartXIdleWatcher(listener);
}

}  // namespace platform
