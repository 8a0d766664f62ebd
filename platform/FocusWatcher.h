#pragma once
// Which program's window is in front, so that the keyboard can follow it.
//
// A program is named by its application id: on X11 the class part of the
// window's WM_CLASS (the second string, "firefox", "Gimp"); on Wayland the
// toplevel's app_id.  Ids are compared exactly, as the desktop gives them.
//
// Sources, best first (MakeFocusWatcher picks one):
//  - the X server's root window property _NET_ACTIVE_WINDOW, kept by every
//    EWMH window manager; watched by PropertyNotify events, no polling;
//  - the wlroots foreign-toplevel protocol of Wayland compositors that offer
//    it (sway, labwc, Hyprland), only when WAYLAND_DISPLAY is set.
// Where neither works the watcher still exists but is not Available(): the
// rules are kept, nothing switches, and the dialog can say why.
//
// Threads: a watcher watches on a thread of its own (its own connection to
// the display server), so the UI loop never waits for it.  The callback runs
// on that thread; callers hand the change on to the UI thread themselves
// (platform::PostToUi).  Available(), Source() and OpenApplications() may be
// called from any thread.  The destructor stops the thread and waits for it;
// no callback runs after it returns.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Not "None": X11 headers define that name as a macro.
enum class FocusWatcherSource { Unavailable, X11ActiveWindow, WaylandForeignToplevel };

struct FocusChange {
  // Empty for a window in front that names no program (no class, or gone
  // before it could be read): the "all other programs" case.  A moment
  // with no window in front at all (the focus on its way between two
  // windows) is not reported.
  std::wstring applicationId;
  // The window belongs to this process (Kestrel's own window, a dialog of
  // it, its menus): the user is working in Kestrel itself.
  bool ownWindow = false;
};

struct FocusWatcherOptions {
  // The application id this program gives its own windows; a window with
  // this id counts as ownWindow even where no process id can be read
  // (Wayland).
  std::wstring ownApplicationId = L"Kestrel";
};

class FocusWatcher {
 public:
  // Called with every change of the program in front, and once soon after
  // the start with the program in front at that moment (if any).  Another
  // window of the same program is no change.
  using Callback = std::function<void(const FocusChange&)>;

  // Stops watching and waits for the thread; no callback runs afterwards.
  virtual ~FocusWatcher() = default;

  // False when no source could be started (no X display with an EWMH
  // window manager, no compositor that publishes its windows).
  virtual bool Available() const = 0;
  virtual FocusWatcherSource Source() const = 0;

  // The application ids of the programs that have open windows now, each
  // once, sorted, without this program's own.  Empty when not Available().
  virtual std::vector<std::wstring> OpenApplications() const = 0;
};

// The one place where the source is chosen.  Never null: where nothing can
// be watched it returns a watcher that is not Available().
std::unique_ptr<FocusWatcher> MakeFocusWatcher(FocusWatcher::Callback callback,
                                               const FocusWatcherOptions& options = {});

}  // namespace platform
