#include "platform/linux/WaylandIdleWatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/linux/WaylandSocket.h"

namespace platform {
namespace {

// Both idle protocols have had one version only; the seat is only named in
// their requests, so its first version is all we need.
constexpr uint32_t kIdleVersion = 1;
constexpr uint32_t kSeatVersion = 1;

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct SeatDestroyer {
  void operator()(wl_seat* seat) const { wl_seat_destroy(seat); }
};
struct ExtNotifierDestroyer {
  void operator()(ext_idle_notifier_v1* notifier) const { ext_idle_notifier_v1_destroy(notifier); }
};
struct ExtNotificationDestroyer {
  void operator()(ext_idle_notification_v1* notification) const { ext_idle_notification_v1_destroy(notification); }
};
struct KdeIdleDestroyer {
  void operator()(org_kde_kwin_idle* idle) const { org_kde_kwin_idle_destroy(idle); }
};
struct KdeTimeoutReleaser {
  void operator()(org_kde_kwin_idle_timeout* timeout) const { org_kde_kwin_idle_timeout_release(timeout); }
};

// Sends a round trip and reads the compositor's events until it is
// answered; false when the connection failed or `deadline` passed first.
bool RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline) {
  bool answered = false;
  static constexpr wl_callback_listener kListener{
      [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &kListener, &answered);
  const int fd = wl_display_get_fd(display);
  bool failed = false;
  while (!answered && !failed) {
    if (wl_display_prepare_read(display) != 0) {
      failed = wl_display_dispatch_pending(display) < 0;
      continue;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    const int polled = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
    if (polled <= 0) {
      wl_display_cancel_read(display);
      if (polled < 0 && errno == EINTR) continue;
      break;
    }
    failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
  }
  wl_callback_destroy(callback);
  return answered;
}

class WaylandIdleWatcher final : public IdleWatcher {
 public:
  explicit WaylandIdleWatcher(IdleListener& listener) : m_listener(listener) {}

  ~WaylandIdleWatcher() override {
    if (m_thread.joinable()) {
      m_stopping = true;
      Wake();
      m_thread.join();
    }
    if (m_wake >= 0) ::close(m_wake);
  }
  WaylandIdleWatcher(const WaylandIdleWatcher&) = delete;
  WaylandIdleWatcher& operator=(const WaylandIdleWatcher&) = delete;

  // On the caller's thread, before the watcher's own starts: connects,
  // learns what the compositor offers and binds it.  True when the
  // compositor has an idle protocol and a seat.
  bool Connect(const std::string& socketPath, std::chrono::milliseconds wait) {
    const int socket = ConnectWaylandSocket(socketPath);
    if (socket < 0) return false;
    // From here the connection owns the socket (libwayland closes it itself
    // when it cannot set the connection up).
    m_display.reset(wl_display_connect_to_fd(socket));
    if (!m_display) return false;
    m_registry.reset(wl_display_get_registry(m_display.get()));
    wl_registry_add_listener(m_registry.get(), &kRegistryListener, this);
    // The compositor announces every global before it answers.
    if (!RoundTrip(m_display.get(), std::chrono::steady_clock::now() + wait)) return false;
    if (!m_seat) return false;
    if (m_extNotifier) {
      m_source = IdleSource::WaylandExtIdleNotify;
      m_kdeIdle.reset();
    } else if (m_kdeIdle) {
      m_source = IdleSource::WaylandKdeIdle;
    } else {
      return false;
    }
    return true;
  }

  bool StartThread() {
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) return false;
    m_available = true;
    try {
      m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      m_available = false;
      return false;
    }
    return true;
  }

  void SetTimeout(std::chrono::milliseconds timeout) override {
    m_timeoutMs = static_cast<uint32_t>(std::clamp<std::int64_t>(timeout.count(), 0, 0x7FFFFFFF));
    Wake();
  }

  bool Available() const override { return m_available; }
  IdleSource Source() const override { return m_available ? m_source : IdleSource::Unavailable; }

 private:
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<WaylandIdleWatcher*>(data);
    // One seat: the idle protocols count the input of a seat, and a desktop
    // with several still has one user at this keyboard's computer.
    if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
      self->m_seat.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, kSeatVersion)));
    } else if (!self->m_extNotifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      self->m_extNotifier.reset(static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, kIdleVersion)));
    } else if (!self->m_kdeIdle && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
      self->m_kdeIdle.reset(static_cast<org_kde_kwin_idle*>(
          wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, kIdleVersion)));
    }
  }
  static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

  static void OnIdled(void* data) { static_cast<WaylandIdleWatcher*>(data)->Report(true); }
  static void OnResumed(void* data) { static_cast<WaylandIdleWatcher*>(data)->Report(false); }
  static void OnExtIdled(void* data, ext_idle_notification_v1*) { OnIdled(data); }
  static void OnExtResumed(void* data, ext_idle_notification_v1*) { OnResumed(data); }
  static void OnKdeIdle(void* data, org_kde_kwin_idle_timeout*) { OnIdled(data); }
  static void OnKdeResumed(void* data, org_kde_kwin_idle_timeout*) { OnResumed(data); }

  // Watcher thread.  A compositor that repeats itself is not passed on.
  void Report(bool idle) {
    if (idle == m_idle) return;
    m_idle = idle;
    m_listener.OnIdle(idle);
  }

  void Wake() {
    const std::uint64_t one = 1;
    if (m_wake >= 0 && ::write(m_wake, &one, sizeof one) < 0) {
      // A full counter still wakes the thread.
    }
  }

  // Watcher thread: a notification object for the timeout asked for.  The
  // compositor counts a new object's timeout from its creation, and a new
  // object would never say "resumed" for an idleness it did not report:
  // an idle state ends here, and the new object reports the next one.
  void Rearm() {
    const uint32_t timeoutMs = m_timeoutMs.load();
    if (m_armed && timeoutMs == m_armedMs) return;
    m_extNotification.reset();
    m_kdeTimeout.reset();
    Report(false);
    m_armed = true;
    m_armedMs = timeoutMs;
    if (timeoutMs == 0) return;
    if (m_extNotifier) {
      m_extNotification.reset(ext_idle_notifier_v1_get_idle_notification(m_extNotifier.get(), timeoutMs, m_seat.get()));
      ext_idle_notification_v1_add_listener(m_extNotification.get(), &kExtListener, this);
    } else {
      m_kdeTimeout.reset(org_kde_kwin_idle_get_idle_timeout(m_kdeIdle.get(), m_seat.get(), timeoutMs));
      org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout.get(), &kKdeListener, this);
    }
  }

  // Watcher thread, when the compositor went away or broke the connection:
  // nothing will say "resumed" any more, so the light comes back now.
  void Lost() {
    m_available = false;
    Report(false);
  }

  void Run() {
    pthread_setname_np(pthread_self(), "wl-idle");
    wl_display* display = m_display.get();
    const int fd = wl_display_get_fd(display);
    while (!m_stopping) {
      Rearm();
      while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return Lost();
      }
      short events = POLLIN;
      if (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
          wl_display_cancel_read(display);
          return Lost();
        }
        // The socket is full: wait until the compositor takes what we send.
        events |= POLLOUT;
      }
      pollfd fds[2] = {{fd, events, 0}, {m_wake, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        wl_display_cancel_read(display);
        if (errno == EINTR) continue;
        return Lost();
      }
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        if (::read(m_wake, &count, sizeof count) < 0) {
          // Another wake-up took it already.
        }
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        // Reading a hung-up socket fails here, which ends the watcher.
        if (wl_display_read_events(display) < 0) return Lost();
      } else {
        wl_display_cancel_read(display);
      }
      if (wl_display_dispatch_pending(display) < 0) return Lost();
    }
  }

  static constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};
  static constexpr ext_idle_notification_v1_listener kExtListener{OnExtIdled, OnExtResumed};
  static constexpr org_kde_kwin_idle_timeout_listener kKdeListener{OnKdeIdle, OnKdeResumed};

  IdleListener& m_listener;
  // Objects before the display they belong to, so that they go first.
  std::unique_ptr<wl_display, DisplayCloser> m_display;
  std::unique_ptr<wl_registry, RegistryDestroyer> m_registry;
  std::unique_ptr<wl_seat, SeatDestroyer> m_seat;
  std::unique_ptr<ext_idle_notifier_v1, ExtNotifierDestroyer> m_extNotifier;
  std::unique_ptr<org_kde_kwin_idle, KdeIdleDestroyer> m_kdeIdle;
  IdleSource m_source = IdleSource::Unavailable;
  // Thread only, after the start.
  std::unique_ptr<ext_idle_notification_v1, ExtNotificationDestroyer> m_extNotification;
  std::unique_ptr<org_kde_kwin_idle_timeout, KdeTimeoutReleaser> m_kdeTimeout;
  bool m_idle = false;
  bool m_armed = false;
  uint32_t m_armedMs = 0;
  std::atomic<uint32_t> m_timeoutMs{0};
  std::atomic<bool> m_available{false};
  std::atomic<bool> m_stopping{false};
  int m_wake = -1;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<IdleWatcher> StartWaylandIdleWatcher(IdleListener& listener, const std::string& displayName,
                                                     std::chrono::milliseconds wait) {
  const std::string socketPath = WaylandSocketPath(displayName);
  if (socketPath.empty()) return nullptr;
  auto watcher = std::make_unique<WaylandIdleWatcher>(listener);
  if (!watcher->Connect(socketPath, wait) || !watcher->StartThread()) return nullptr;
  return watcher;
}

}  // namespace platform
