#include "platform/linux/SignalBus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

SignalBus::~SignalBus() {
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    if (write(m_stop, &one, sizeof one) < 0) {
      // The descriptor cannot be full with one write: nothing to do.
    }
    m_thread.join();
  }
  if (m_stop >= 0) close(m_stop);
  if (m_connection) {
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
  }
}

bool SignalBus::Open(const std::string& address) {
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  if (!connection) {
    dbus_error_free(&error);
    return false;
  }
  // A bus that goes away must not end the program.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  if (!dbus_bus_register(connection, &error)) {
    dbus_error_free(&error);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return false;
  }
  m_connection = connection;
  m_stop = eventfd(0, EFD_CLOEXEC);
  return m_stop >= 0;
}

DBusMessage* SignalBus::Call(DBusMessage* call, int timeoutMs) {
  if (!m_connection || !call) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection, call, timeoutMs, &error);
  dbus_error_free(&error);
  return reply;
}

void SignalBus::AddMatch(const std::string& rule) {
  if (!m_connection) return;
  // Without waiting for the bus's answer: a refused rule only means that
  // signal is not heard, which is what a missing service means too.
  dbus_bus_add_match(m_connection, rule.c_str(), nullptr);
}

bool SignalBus::HasOwner(const char* name) {
  if (!m_connection) return false;
  DBusError error;
  dbus_error_init(&error);
  const bool owned = dbus_bus_name_has_owner(m_connection, name, &error);
  dbus_error_free(&error);
  return owned;
}

void SignalBus::Run(Handler handler) {
  if (!m_connection || m_thread.joinable()) return;
  m_handler = std::move(handler);
  dbus_connection_add_filter(m_connection, &SignalBus::Filter, this, nullptr);
  m_thread = std::thread([this] { ReadLoop(); });
}

DBusHandlerResult SignalBus::Filter(DBusConnection*, DBusMessage* message, void* data) {
  auto* self = static_cast<SignalBus*>(data);
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL && self->m_handler) self->m_handler(message);
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void SignalBus::ReadLoop() {
  int socket = -1;
  if (!dbus_connection_get_unix_fd(m_connection, &socket)) return;
  for (;;) {
    // What a blocking call on this thread read ahead is dispatched before
    // sleeping, or it would wait for the next message.
    while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    dbus_connection_flush(m_connection);
    pollfd fds[2] = {{socket, POLLIN, 0}, {m_stop, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (fds[0].revents & (POLLHUP | POLLERR)) {
      // The bus is gone; read what it left, then stop listening.
      dbus_connection_read_write(m_connection, 0);
      while (dbus_connection_dispatch(m_connection) == DBUS_DISPATCH_DATA_REMAINS) {
      }
      return;
    }
    if (!dbus_connection_read_write(m_connection, 0)) return;
  }
}

}  // namespace platform
