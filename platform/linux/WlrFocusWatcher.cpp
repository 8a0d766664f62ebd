#include "platform/linux/WlrFocusWatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>

#include "platform/TextConvert.h"
#include "platform/linux/WaylandSocket.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace platform {

namespace {

// A compositor answers its first round trip in milliseconds; one that has
// said nothing for this long is not going to.
constexpr std::chrono::seconds kAnswerTimeout{5};
// The newest version of the window list whose events we understand.
constexpr uint32_t kManagerVersion = 3;

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
using DisplayHolder = std::unique_ptr<wl_display, DisplayCloser>;

struct RegistryDestroyer {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct CallbackDestroyer {
  void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};
struct ManagerDestroyer {
  void operator()(zwlr_foreign_toplevel_manager_v1* manager) const {
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
  }
};
struct HandleDestroyer {
  void operator()(zwlr_foreign_toplevel_handle_v1* handle) const {
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
  }
};

std::string ErrnoText(int error) { return std::strerror(error); }

// Everything that lives on the watcher thread: the connection, its objects
// and the window list as the compositor last described it.  Members are
// declared so that the objects go before the display they belong to.
class Connection {
 public:
  struct Toplevel {
    Connection* connection = nullptr;
    std::unique_ptr<zwlr_foreign_toplevel_handle_v1, HandleDestroyer> handle;
    // What the compositor has said since the last done event; it takes
    // effect at that event, so a window is never seen half described.
    std::string pendingAppId;
    bool pendingActivated = false;
    std::string appId;
    bool activated = false;
    // When it last became activated: with several seats more than one
    // window can be activated, and the newest is the one in front.
    uint64_t activatedAt = 0;
  };

  DisplayHolder display;
  std::unique_ptr<wl_registry, RegistryDestroyer> registry;
  // The round trip in flight while the watcher starts.
  std::unique_ptr<wl_callback, CallbackDestroyer> sync;
  std::unique_ptr<zwlr_foreign_toplevel_manager_v1, ManagerDestroyer> manager;
  uint32_t managerName = 0;
  std::list<Toplevel> toplevels;
  uint64_t activations = 0;
  int roundTrips = 0;     // how many of them the compositor has answered
  bool finished = false;  // the compositor stopped the list or removed it

  // The activated window's application id (none while no window is
  // activated), and every open window's.
  std::pair<std::optional<std::string>, std::vector<std::string>> Windows() const {
    const Toplevel* front = nullptr;
    std::vector<std::string> open;
    for (const Toplevel& toplevel : toplevels) {
      if (!toplevel.appId.empty()) open.push_back(toplevel.appId);
      if (toplevel.activated && (!front || toplevel.activatedAt > front->activatedAt)) front = &toplevel;
    }
    std::sort(open.begin(), open.end());
    open.erase(std::unique(open.begin(), open.end()), open.end());
    if (!front) return {std::nullopt, std::move(open)};
    return {front->appId, std::move(open)};
  }

  static Toplevel* ToplevelOf(void* data) { return static_cast<Toplevel*>(data); }

  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    if (self->manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) return;
    const uint32_t bound = std::min(version, kManagerVersion);
    self->manager.reset(static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, bound)));
    self->managerName = name;
    zwlr_foreign_toplevel_manager_v1_add_listener(self->manager.get(), &kManagerListener, self);
  }

  static void OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    if (self->manager && name == self->managerName) self->finished = true;
  }

  static void OnSync(void* data, wl_callback*, uint32_t) {
    auto* self = static_cast<Connection*>(data);
    self->sync.reset();
    ++self->roundTrips;
  }

  void SendSync() {
    sync.reset(wl_display_sync(display.get()));
    wl_callback_add_listener(sync.get(), &kSyncListener, this);
  }

  static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<Connection*>(data);
    Toplevel& toplevel = self->toplevels.emplace_back();
    toplevel.connection = self;
    toplevel.handle.reset(handle);
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, &toplevel);
  }

  static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    static_cast<Connection*>(data)->finished = true;
  }

  static void OnTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}

  static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    ToplevelOf(data)->pendingAppId = appId ? appId : "";
  }

  static void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

  static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    Toplevel* toplevel = ToplevelOf(data);
    toplevel->pendingActivated = false;
    // The array holds 32-bit state values; a length that is no multiple of
    // four ends where the last whole value does.
    const size_t count = states->size / sizeof(uint32_t);
    for (size_t i = 0; i < count; ++i) {
      uint32_t state = 0;
      std::memcpy(&state, static_cast<const char*>(states->data) + i * sizeof state, sizeof state);
      if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel->pendingActivated = true;
    }
  }

  static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Toplevel* toplevel = ToplevelOf(data);
    toplevel->appId = toplevel->pendingAppId;
    if (toplevel->pendingActivated && !toplevel->activated) toplevel->activatedAt = ++toplevel->connection->activations;
    toplevel->activated = toplevel->pendingActivated;
  }

  static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    Toplevel* closing = ToplevelOf(data);
    std::list<Toplevel>& list = closing->connection->toplevels;
    // Erasing the element destroys the handle, as the closed event asks.
    list.remove_if([closing](const Toplevel& toplevel) { return &toplevel == closing; });
  }

  static void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

  // Dispatches what has been read; false when the connection failed.
  bool Dispatch() { return wl_display_dispatch_pending(display.get()) >= 0; }

  static constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};
  static constexpr wl_callback_listener kSyncListener{OnSync};
  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{OnToplevel, OnFinished};
  static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
      OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed, OnParent};
};

}  // namespace

std::unique_ptr<WlrFocusWatcher> WlrFocusWatcher::Start(Callback callback, const FocusWatcherOptions& options,
                                                        std::string displayName, EndCallback onEnded) {
  if (displayName.empty()) {
    const char* fromEnvironment = std::getenv("WAYLAND_DISPLAY");
    if (fromEnvironment) displayName = fromEnvironment;
  }
  // The environment is read here, on the caller's thread.
  std::string socketPath = WaylandSocketPath(displayName);
  std::unique_ptr<WlrFocusWatcher> watcher(
      new WlrFocusWatcher(std::move(callback), options, socketPath, std::move(onEnded)));
  if (displayName.empty()) {
    watcher->SetEnded(WlrFocusEnd::NoDisplay, "no Wayland display ($WAYLAND_DISPLAY is not set)");
    return watcher;
  }
  if (socketPath.empty()) {
    watcher->SetEnded(WlrFocusEnd::NoConnection, "no runtime folder ($XDG_RUNTIME_DIR is not set) for Wayland display '" +
                                                     displayName + "'");
    return watcher;
  }
  watcher->m_stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (watcher->m_stopEvent < 0) {
    watcher->SetEnded(WlrFocusEnd::Failed, "no eventfd: " + ErrnoText(errno));
    return watcher;
  }
  try {
    watcher->m_thread = std::thread([raw = watcher.get()] { raw->Run(); });
  } catch (const std::system_error& error) {
    watcher->SetEnded(WlrFocusEnd::Failed, std::string("no thread: ") + error.what());
  }
  return watcher;
}

WlrFocusWatcher::WlrFocusWatcher(Callback callback, const FocusWatcherOptions& options, std::string displayName,
                                 EndCallback onEnded)
    : m_callback(std::move(callback)),
      m_onEnded(std::move(onEnded)),
      m_ownApplicationId(options.ownApplicationId),
      m_displayName(std::move(displayName)) {}

WlrFocusWatcher::~WlrFocusWatcher() {
  if (m_thread.joinable()) {
    const uint64_t one = 1;
    // A single write to a fresh eventfd cannot fail for lack of room.
    [[maybe_unused]] const ssize_t written = ::write(m_stopEvent, &one, sizeof one);
    m_thread.join();
  }
  if (m_stopEvent >= 0) ::close(m_stopEvent);
}

WlrFocusEnd WlrFocusWatcher::EndCause() const {
  std::scoped_lock lock(m_mutex);
  return m_endCause;
}

std::string WlrFocusWatcher::Reason() const {
  std::scoped_lock lock(m_mutex);
  return m_reason;
}

std::vector<std::wstring> WlrFocusWatcher::OpenApplications() const {
  std::scoped_lock lock(m_mutex);
  return m_openApplications;
}

bool WlrFocusWatcher::WaitUntilStarted(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_started.wait_for(lock, timeout, [this] { return State() != WlrFocusState::Starting; });
}

void WlrFocusWatcher::SetEnded(WlrFocusEnd cause, std::string reason) {
  {
    std::scoped_lock lock(m_mutex);
    m_endCause = cause;
    m_reason = std::move(reason);
    // Nothing is known of the windows any more: the program must not go on
    // acting for a window that may have closed long ago.
    m_openApplications.clear();
    m_active.clear();
    m_state = WlrFocusState::Ended;
  }
  m_started.notify_all();
  if (m_onEnded) m_onEnded();
}

void WlrFocusWatcher::Publish(const std::optional<std::string>& active, std::vector<std::string> open) {
  std::vector<std::wstring> others;
  for (const std::string& id : open) {
    std::wstring wide = FromUtf8(id);
    if (wide != m_ownApplicationId) others.push_back(std::move(wide));
  }
  FocusChange change;
  bool changed = false;
  bool started = false;
  {
    std::scoped_lock lock(m_mutex);
    m_openApplications = std::move(others);
    // While no window is activated (the last one closed, or the focus on
    // its way between two) the program that was in front stays the one
    // reported until another window is activated.
    if (active) {
      change.applicationId = FromUtf8(*active);
      change.ownWindow = !change.applicationId.empty() && change.applicationId == m_ownApplicationId;
      changed = !m_reportedOnce || change.applicationId != m_active;
      m_active = change.applicationId;
      m_reportedOnce = true;
    }
    // The first publication starts the watching, with the list already in
    // place for whoever waits for the start.
    if (m_state == WlrFocusState::Starting) {
      m_state = WlrFocusState::Watching;
      started = true;
    }
  }
  if (started) m_started.notify_all();
  if (changed && m_callback) m_callback(change);
}

void WlrFocusWatcher::Run() {
  pthread_setname_np(pthread_self(), "wlr-focus");
  Connection connection;
  const int socket = ConnectWaylandSocket(m_displayName);
  if (socket < 0) {
    SetEnded(WlrFocusEnd::NoConnection,
             "cannot connect to Wayland display '" + m_displayName + "': " + ErrnoText(errno));
    return;
  }
  // From here the connection owns the socket and closes it (libwayland
  // closes it itself when it cannot set the connection up).
  connection.display.reset(wl_display_connect_to_fd(socket));
  if (!connection.display) {
    SetEnded(WlrFocusEnd::Failed, "cannot set up a Wayland connection: " + ErrnoText(errno));
    return;
  }
  wl_display* display = connection.display.get();
  connection.registry.reset(wl_display_get_registry(display));
  wl_registry_add_listener(connection.registry.get(), &Connection::kRegistryListener, &connection);
  // The compositor announces every global before it answers this round
  // trip, so its answer tells whether the window list is among them.
  connection.SendSync();

  const auto answerDeadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  const int fd = wl_display_get_fd(display);
  auto lost = [&] {
    const int error = wl_display_get_error(display);
    std::string reason = "the connection to the compositor ended";
    if (error == EPROTO) {
      const wl_interface* interface = nullptr;
      uint32_t id = 0;
      const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
      // Without an interface the error is ours: libwayland could not read
      // what the compositor sent.
      reason = interface ? "the compositor reported protocol error " + std::to_string(code) + " on " +
                               interface->name
                         : std::string("the compositor sent a message that cannot be read");
    } else if (error != 0) {
      reason += ": " + ErrnoText(error);
    }
    SetEnded(WlrFocusEnd::ConnectionLost, std::move(reason));
  };

  for (;;) {
    while (wl_display_prepare_read(display) != 0) {
      if (!connection.Dispatch()) return lost();
    }
    short events = POLLIN;
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display);
        return lost();
      }
      // The socket is full: wait until the compositor takes what we send.
      events |= POLLOUT;
    }
    int timeout = -1;
    if (State() == WlrFocusState::Starting) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(answerDeadline -
                                                                               std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<int64_t>(left.count(), 0));
    }
    pollfd fds[2] = {{fd, events, 0}, {m_stopEvent, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      wl_display_cancel_read(display);
      if (errno == EINTR) continue;
      return SetEnded(WlrFocusEnd::Failed, "poll failed: " + ErrnoText(errno));
    }
    if (fds[1].revents & POLLIN) {
      wl_display_cancel_read(display);
      return;
    }
    if (ready == 0) {
      wl_display_cancel_read(display);
      return SetEnded(WlrFocusEnd::NoAnswer, "the compositor did not answer");
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      // Reading a hung-up socket fails here, which ends the watcher below.
      if (wl_display_read_events(display) < 0) return lost();
    } else {
      wl_display_cancel_read(display);
    }
    if (!connection.Dispatch()) return lost();

    if (connection.finished) {
      return SetEnded(WlrFocusEnd::Finished, "the compositor stopped publishing its windows");
    }
    if (State() == WlrFocusState::Starting) {
      if (connection.roundTrips == 1 && !connection.sync) {
        if (!connection.manager) {
          return SetEnded(WlrFocusEnd::NoProtocol, "the compositor does not publish its windows "
                                                   "(no zwlr_foreign_toplevel_manager_v1)");
        }
        // The window list describes the windows open now right after it is
        // bound, before the compositor answers a second round trip: after
        // that answer the first report can name the window in front.
        connection.SendSync();
      }
      if (connection.roundTrips < 2) continue;
    }
    // Reports follow whole batches of events: when the focus moves, the
    // window that loses it and the one that gains it are described in one
    // batch, and reporting between the two would name no window at all.
    auto [active, open] = connection.Windows();
    Publish(active, std::move(open));
  }
}

std::unique_ptr<FocusWatcher> StartWlrFocusWatcher(FocusWatcher::Callback callback,
                                                   const FocusWatcherOptions& options,
                                                   std::chrono::milliseconds wait) {
  std::unique_ptr<WlrFocusWatcher> watcher = WlrFocusWatcher::Start(std::move(callback), options);
  if (!watcher->WaitUntilStarted(wait) || !watcher->Available()) return nullptr;
  return watcher;
}

}  // namespace platform
