// The choice of the source that follows the program in front.
#include "platform/FocusWatcher.h"

#include <cstdlib>

#include "platform/linux/WlrFocusWatcher.h"
#include "platform/linux/X11FocusWatcher.h"

namespace platform {
namespace {

// Where nothing can be watched: the rules stay, nothing is reported.
class NoFocusWatcher final : public FocusWatcher {
 public:
  bool Available() const override { return false; }
  FocusWatcherSource Source() const override { return FocusWatcherSource::Unavailable; }
  std::vector<std::wstring> OpenApplications() const override { return {}; }
};

}  // namespace

std::unique_ptr<FocusWatcher> MakeFocusWatcher(FocusWatcher::Callback callback, const FocusWatcherOptions& options) {
  // On a Wayland desktop the X server (XWayland) sees only X clients'
  // windows, so the compositor's own window list comes first where it
  // offers one.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    if (auto watcher = StartWlrFocusWatcher(callback, options)) return watcher;
  }
  if (auto watcher = StartX11FocusWatcher(std::move(callback), options)) return watcher;
  return std::make_unique<NoFocusWatcher>();
}

}  // namespace platform
