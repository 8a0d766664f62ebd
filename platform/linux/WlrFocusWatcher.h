#pragma once
// The program in front on Wayland compositors that publish their windows
// (sway, labwc, Hyprland and the other wlroots compositors): a connection of
// our own to the compositor binds its list of toplevel windows, keeps every
// window's application id and whether it is the activated one, and reports
// the activated window's application id whenever it changes, and once at
// the start when a window is activated then.  While no window is activated
// (the last one closed, the focus between two) nothing is reported.
//
// Threads: the Wayland connection lives on a thread of the watcher's own,
// which sleeps in poll() on the connection and on an eventfd that the
// destructor signals; it is made there too, so Start never waits for the
// compositor.  The callbacks run on that thread (hand them on to the UI
// thread with platform::PostToUi).  Every const method and WaitUntilStarted
// may be called from any thread.  The destructor stops the thread and waits
// for it; no callback runs after it returns.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FocusWatcher.h"

namespace platform {

enum class WlrFocusState {
  Starting,  // connecting and asking the compositor what it offers
  Watching,  // the compositor publishes its windows; reports follow
  Ended,     // not possible, or no longer: EndCause() and Reason() say why
};

// Why a watcher ended, so that the program can say it in the user's
// language.
enum class WlrFocusEnd {
  None,            // it has not ended
  NoDisplay,       // no Wayland session: $WAYLAND_DISPLAY is not set
  NoConnection,    // the compositor's socket could not be reached
  NoProtocol,      // the compositor does not publish its windows (GNOME, KDE)
  NoAnswer,        // the compositor did not answer in time
  ConnectionLost,  // the compositor went away or sent what we cannot read
  Finished,        // the compositor stopped publishing its windows
  Failed,          // this process ran out of a resource (threads, descriptors)
};

class WlrFocusWatcher final : public FocusWatcher {
 public:
  // Called once when the watcher ends, on the watcher's thread; within
  // Start itself when it cannot even begin (no display, no thread).
  using EndCallback = std::function<void()>;

  // Starts watching the compositor named by `displayName` (a socket name
  // in $XDG_RUNTIME_DIR or an absolute path), or by $WAYLAND_DISPLAY when
  // it is empty.  Without a display to connect to, the watcher is Ended at
  // once and no thread runs.
  static std::unique_ptr<WlrFocusWatcher> Start(Callback callback, const FocusWatcherOptions& options = {},
                                                std::string displayName = {}, EndCallback onEnded = {});

  ~WlrFocusWatcher() override;
  WlrFocusWatcher(const WlrFocusWatcher&) = delete;
  WlrFocusWatcher& operator=(const WlrFocusWatcher&) = delete;

  bool Available() const override { return State() == WlrFocusState::Watching; }
  FocusWatcherSource Source() const override { return FocusWatcherSource::WaylandForeignToplevel; }
  std::vector<std::wstring> OpenApplications() const override;

  WlrFocusState State() const { return m_state.load(); }
  WlrFocusEnd EndCause() const;
  // Why the watcher ended, in English, for the developer; empty while it
  // starts or watches.
  std::string Reason() const;
  // Waits until the watcher watches or has ended, at most `timeout`;
  // false when it is still starting.  A compositor answers in milliseconds,
  // a silent one is given up after a few seconds.
  bool WaitUntilStarted(std::chrono::milliseconds timeout) const;

 private:
  WlrFocusWatcher(Callback callback, const FocusWatcherOptions& options, std::string displayName,
                  EndCallback onEnded);
  void Run();
  // Called on the watcher thread.  Publish takes the windows as the
  // compositor last described them, and starts the watching the first time.
  void SetEnded(WlrFocusEnd cause, std::string reason);
  void Publish(const std::optional<std::string>& active, std::vector<std::string> open);

  Callback m_callback;
  EndCallback m_onEnded;
  std::wstring m_ownApplicationId;
  std::string m_displayName;
  std::atomic<WlrFocusState> m_state{WlrFocusState::Starting};
  mutable std::mutex m_mutex;  // guards the members below and m_state's changes
  mutable std::condition_variable m_started;
  WlrFocusEnd m_endCause = WlrFocusEnd::None;
  std::string m_reason;
  std::vector<std::wstring> m_openApplications;
  std::wstring m_active;  // as last reported
  bool m_reportedOnce = false;
  int m_stopEvent = -1;
  std::thread m_thread;
};

// For the choice of source: a watcher of the compositor named by
// $WAYLAND_DISPLAY once it has said that it publishes its windows, or null
// when there is no Wayland display, the compositor does not publish them
// or has not answered within `wait` (then X11 is the caller's next
// choice).  Unlike WlrFocusWatcher::Start this waits for the compositor's
// first answers, which take milliseconds.
std::unique_ptr<FocusWatcher> StartWlrFocusWatcher(FocusWatcher::Callback callback,
                                                   const FocusWatcherOptions& options,
                                                   std::chrono::milliseconds wait = std::chrono::seconds(1));

}  // namespace platform
