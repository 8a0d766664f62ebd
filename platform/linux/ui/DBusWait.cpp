#include "platform/linux/ui/DBusWait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {
// The value that stops the loop; wake-ups add 1.
constexpr uint64_t kStopValue = uint64_t{1} << 40;
}  // namespace

DBusWait::DBusWait(DBusConnection* connection)
    : m_connection(connection), m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  dbus_connection_set_wakeup_main_function(m_connection, &DBusWait::Wake, this, nullptr);
  dbus_connection_set_dispatch_status_function(m_connection, &DBusWait::OnDispatchStatus, this, nullptr);
}

DBusWait::~DBusWait() {
  dbus_connection_set_wakeup_main_function(m_connection, nullptr, nullptr, nullptr);
  dbus_connection_set_dispatch_status_function(m_connection, nullptr, nullptr, nullptr);
  if (m_event >= 0) close(m_event);
}

void DBusWait::Wake(void* data) {
  const uint64_t one = 1;
  const int event = static_cast<DBusWait*>(data)->m_event;
  if (event >= 0) (void)!write(event, &one, sizeof one);
}

void DBusWait::OnDispatchStatus(DBusConnection* connection, DBusDispatchStatus status, void* data) {
  (void)connection;
  if (status == DBUS_DISPATCH_DATA_REMAINS) Wake(data);
}

void DBusWait::Stop() {
  if (m_event >= 0) (void)!write(m_event, &kStopValue, sizeof kStopValue);
}

bool DBusWait::WaitAndDispatch() {
  int socket = -1;
  if (m_event < 0 || !dbus_connection_get_socket(m_connection, &socket)) return false;
  if (dbus_connection_get_dispatch_status(m_connection) != DBUS_DISPATCH_DATA_REMAINS) {
    pollfd fds[2] = {{socket, POLLIN, 0}, {m_event, POLLIN, 0}};
    if (dbus_connection_has_messages_to_send(m_connection)) fds[0].events |= POLLOUT;
    if (poll(fds, 2, -1) < 0) return true;
    if (fds[1].revents & POLLIN) {
      uint64_t value = 0;
      if (read(m_event, &value, sizeof value) == sizeof value && value >= kStopValue) return false;
    }
  }
  // Reads and writes what is there without waiting, then hands every
  // message read to its handlers.
  if (!dbus_connection_read_write(m_connection, 0)) return false;
  while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  return dbus_connection_get_is_connected(m_connection);
}

}  // namespace platform
