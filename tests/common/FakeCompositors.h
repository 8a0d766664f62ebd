#pragma once
// Wayland sockets that are not a compositor the Wayland watchers can use: a
// real Wayland server that offers no window list (as GNOME's does not), and
// a plain socket that answers with fixed bytes (nothing at all, or bytes no
// compositor would send), each on a thread of its own until the object goes.
// Thread-safety: an object belongs to the thread that made it.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server-core.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace wayland_test {

// A listening Unix socket at `path`, or -1.
inline int ListenAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// libwayland's own server, with no globals of ours: its registry lists
// nothing but what every Wayland server has.
class ServerWithoutWindowList {
 public:
  explicit ServerWithoutWindowList(const std::string& path) {
    m_display = wl_display_create();
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (!m_display || m_stop < 0) return;
    const int fd = ListenAt(path);
    if (fd < 0 || wl_display_add_socket_fd(m_display, fd) != 0) {
      if (fd >= 0) ::close(fd);
      return;
    }
    // A loop of our own rather than wl_display_run: a terminate that comes
    // before wl_display_run has started is forgotten by it.
    wl_event_loop* loop = wl_display_get_event_loop(m_display);
    wl_event_loop_add_fd(loop, m_stop, WL_EVENT_READABLE, OnStop, &m_stopping);
    m_thread = std::thread([this, loop] {
      while (!m_stopping) {
        wl_display_flush_clients(m_display);
        wl_event_loop_dispatch(loop, -1);
      }
    });
  }
  ~ServerWithoutWindowList() {
    if (m_thread.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
      m_thread.join();
    }
    if (m_display) {
      wl_display_destroy_clients(m_display);
      wl_display_destroy(m_display);
    }
    if (m_stop >= 0) ::close(m_stop);
  }
  ServerWithoutWindowList(const ServerWithoutWindowList&) = delete;
  ServerWithoutWindowList& operator=(const ServerWithoutWindowList&) = delete;
  bool Running() const { return m_thread.joinable(); }

 private:
  static int OnStop(int, uint32_t, void* data) {
    *static_cast<bool*>(data) = true;
    return 0;
  }

  wl_display* m_display = nullptr;
  int m_stop = -1;
  bool m_stopping = false;  // the server thread's own
  std::thread m_thread;
};

// Accepts one client, sends it `bytes`, then hangs up or stays silent.
class ScriptedSocket {
 public:
  enum class After { StayOpen, HangUp };

  ScriptedSocket(const std::string& path, std::string bytes, After after)
      : m_listen(ListenAt(path)), m_stop(eventfd(0, EFD_CLOEXEC)) {
    if (m_listen < 0 || m_stop < 0) return;
    m_thread = std::thread([this, bytes = std::move(bytes), after] { Serve(bytes, after); });
  }
  ~ScriptedSocket() {
    if (m_thread.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
      m_thread.join();
    }
    if (m_listen >= 0) ::close(m_listen);
    if (m_stop >= 0) ::close(m_stop);
  }
  ScriptedSocket(const ScriptedSocket&) = delete;
  ScriptedSocket& operator=(const ScriptedSocket&) = delete;
  bool Running() const { return m_thread.joinable(); }

 private:
  void Serve(const std::string& bytes, After after) {
    pollfd waitForClient[2] = {{m_listen, POLLIN, 0}, {m_stop, POLLIN, 0}};
    if (::poll(waitForClient, 2, -1) <= 0 || (waitForClient[1].revents & POLLIN)) return;
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    if (!bytes.empty()) {
      [[maybe_unused]] const ssize_t sent = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    if (after == After::StayOpen) {
      // Whatever the client sends is left unread, as a hung compositor
      // would leave it.
      pollfd waitForStop{m_stop, POLLIN, 0};
      while (::poll(&waitForStop, 1, -1) < 0) {
      }
    }
    ::close(client);
  }

  int m_listen = -1;
  int m_stop = -1;
  std::thread m_thread;
};

}  // namespace wayland_test
