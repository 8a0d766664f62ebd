#pragma once
// A Wayland server that offers a seat and the idle protocols it is told to
// (ext_idle_notifier_v1, KDE's org_kde_kwin_idle), keeps every idle
// notification its clients make, and sends idled and resumed when the test
// says, on a thread of its own until the object goes.
// Thread-safety: the methods from the test's thread; the server's state is
// only touched on the server's thread (commands are posted there).
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeCompositors.h"
#include "ext-idle-notify-v1-server-protocol.h"
#include "kde-idle-server-protocol.h"

namespace wayland_test {

struct IdleOffer {
  bool ext = false;
  bool kde = false;
  bool seat = true;
};

class FakeIdleCompositor {
 public:
  // A notification as the compositor keeps it.
  struct Notification {
    bool kde = false;
    uint32_t timeoutMs = 0;
    bool alive = true;
  };

  FakeIdleCompositor(const std::string& path, IdleOffer offer) {
    m_display = wl_display_create();
    m_commands = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!m_display || m_commands < 0) return;
    const int fd = ListenAt(path);
    if (fd < 0 || wl_display_add_socket_fd(m_display, fd) != 0) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (offer.seat) wl_global_create(m_display, &wl_seat_interface, 1, this, BindSeat);
    if (offer.ext) wl_global_create(m_display, &ext_idle_notifier_v1_interface, 1, this, BindExt);
    if (offer.kde) wl_global_create(m_display, &org_kde_kwin_idle_interface, 1, this, BindKde);
    wl_event_loop* loop = wl_display_get_event_loop(m_display);
    wl_event_loop_add_fd(loop, m_commands, WL_EVENT_READABLE, OnCommands, this);
    m_thread = std::thread([this, loop] {
      while (!m_stopping) {
        wl_display_flush_clients(m_display);
        wl_event_loop_dispatch(loop, -1);
      }
    });
  }
  ~FakeIdleCompositor() { Stop(); }
  FakeIdleCompositor(const FakeIdleCompositor&) = delete;
  FakeIdleCompositor& operator=(const FakeIdleCompositor&) = delete;

  bool Running() const { return m_thread.joinable(); }

  // Ends the server and its clients' connections, as a compositor that
  // goes away does.
  void Stop() {
    if (m_thread.joinable()) {
      Post([this] { m_stopping = true; });
      m_thread.join();
    }
    if (m_display) {
      wl_display_destroy_clients(m_display);
      wl_display_destroy(m_display);
      m_display = nullptr;
    }
    if (m_commands >= 0) ::close(m_commands);
    m_commands = -1;
  }

  // Every notification made so far, in order, destroyed ones included.
  std::vector<Notification> Notifications() {
    return Run<std::vector<Notification>>([this] {
      std::vector<Notification> copy;
      for (const Entry& entry : m_notifications) copy.push_back(entry.notification);
      return copy;
    });
  }

  // Sends idled (or resumed) on the live notification; false when there
  // is none.
  bool SendIdle(bool idle) {
    return Run<bool>([this, idle] {
      for (Entry& entry : m_notifications) {
        if (!entry.notification.alive) continue;
        if (entry.notification.kde) {
          idle ? org_kde_kwin_idle_timeout_send_idle(entry.resource)
               : org_kde_kwin_idle_timeout_send_resumed(entry.resource);
        } else {
          idle ? ext_idle_notification_v1_send_idled(entry.resource)
               : ext_idle_notification_v1_send_resumed(entry.resource);
        }
        return true;
      }
      return false;
    });
  }

 private:
  struct Entry {
    Notification notification;
    wl_resource* resource = nullptr;
    wl_listener destroyed{};
    FakeIdleCompositor* owner = nullptr;
  };

  // Runs `command` on the server's thread and gives its result.
  template <typename Result>
  Result Run(std::function<Result()> command) {
    std::promise<Result> result;
    Post([&] { result.set_value(command()); });
    return result.get_future().get();
  }

  void Post(std::function<void()> command) {
    {
      std::scoped_lock lock(m_mutex);
      m_queue.push_back(std::move(command));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_commands, &one, sizeof one);
  }

  static int OnCommands(int fd, uint32_t, void* data) {
    auto* self = static_cast<FakeIdleCompositor*>(data);
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
    std::vector<std::function<void()>> queue;
    {
      std::scoped_lock lock(self->m_mutex);
      queue.swap(self->m_queue);
    }
    for (auto& command : queue) command();
    return 0;
  }

  static void BindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
    // The watcher only names the seat in its requests.
    wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
  }

  static void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

  // A notification resource, kept until the client destroys it.
  void AddNotification(wl_client* client, uint32_t id, uint32_t timeoutMs, bool kde) {
    wl_resource* resource = wl_resource_create(
        client, kde ? &org_kde_kwin_idle_timeout_interface : &ext_idle_notification_v1_interface, 1, id);
    Entry& entry = m_notifications.emplace_back();
    entry.notification = {kde, timeoutMs, true};
    entry.resource = resource;
    entry.owner = this;
    entry.destroyed.notify = [](wl_listener* listener, void*) {
      Entry* gone = wl_container_of(listener, gone, destroyed);
      gone->notification.alive = false;
    };
    wl_resource_add_destroy_listener(resource, &entry.destroyed);
    if (kde) {
      wl_resource_set_implementation(resource, &kKdeTimeout, this, nullptr);
    } else {
      wl_resource_set_implementation(resource, &kExtNotification, this, nullptr);
    }
  }

  static void BindExt(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &ext_idle_notifier_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kExtNotifier, data, nullptr);
  }
  static void GetExtNotification(wl_client* client, wl_resource* notifier, uint32_t id, uint32_t timeout,
                                 wl_resource*) {
    static_cast<FakeIdleCompositor*>(wl_resource_get_user_data(notifier))->AddNotification(client, id, timeout, false);
  }

  static void BindKde(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &org_kde_kwin_idle_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kKdeIdle, data, nullptr);
  }
  static void GetKdeTimeout(wl_client* client, wl_resource* idle, uint32_t id, wl_resource*, uint32_t timeout) {
    static_cast<FakeIdleCompositor*>(wl_resource_get_user_data(idle))->AddNotification(client, id, timeout, true);
  }
  static void SimulateActivity(wl_client*, wl_resource*) {}

  static constexpr struct ext_idle_notifier_v1_interface kExtNotifier { DestroyResource, GetExtNotification };
  static constexpr struct ext_idle_notification_v1_interface kExtNotification { DestroyResource };
  static constexpr struct org_kde_kwin_idle_interface kKdeIdle { GetKdeTimeout };
  static constexpr struct org_kde_kwin_idle_timeout_interface kKdeTimeout { DestroyResource, SimulateActivity };

  wl_display* m_display = nullptr;
  int m_commands = -1;
  bool m_stopping = false;  // the server thread's own
  std::mutex m_mutex;
  std::vector<std::function<void()>> m_queue;
  // The server thread's own; a list so that the entries' listeners stay put.
  std::list<Entry> m_notifications;
  std::thread m_thread;
};

}  // namespace wayland_test
