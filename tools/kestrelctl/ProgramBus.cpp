#include "ProgramBus.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

// Long enough for a window busy with a write; a window that does not
// answer in this time is taken as hung and the call reported as failed.
constexpr int kCallTimeoutMs = 10000;

// The session bus as the desktop announces it, without starting one: a
// tool run from a console without a desktop session must not launch a bus.
std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    const std::string path = std::string(runtime) + "/bus";
    struct stat info{};
    if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + path;
  }
  return {};
}

}  // namespace

ProgramBus::~ProgramBus() {
  if (m_connection) {
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
  }
}

bool ProgramBus::Reach() {
  if (m_connection) return true;
  const std::string address = SessionBusAddress();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  m_connection = dbus_connection_open_private(address.c_str(), &error);
  if (!m_connection) {
    dbus_error_free(&error);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
  const bool owned = dbus_bus_register(m_connection, &error) && dbus_bus_name_has_owner(m_connection, kName, &error);
  dbus_error_free(&error);
  if (!owned) {
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
  }
  return owned;
}

ProgramBus::Answer ProgramBus::Send(DBusMessage* call) {
  Answer answer;
  DBusError error;
  dbus_error_init(&error);
  answer.reply = dbus_connection_send_with_reply_and_block(m_connection, call, kCallTimeoutMs, &error);
  dbus_message_unref(call);
  if (!answer.reply) {
    answer.errorName = error.name ? error.name : "org.freedesktop.DBus.Error.Failed";
    answer.errorText = error.message ? error.message : "";
  }
  dbus_error_free(&error);
  return answer;
}

bool ProgramBus::ReadBool(const char* interface, const char* property, bool& value) {
  Answer answer = Call("org.freedesktop.DBus.Properties", "Get", [&](DBusMessage* call) {
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
  });
  if (!answer.reply) return false;
  DBusMessageIter args;
  DBusMessageIter variant;
  bool read = false;
  if (dbus_message_iter_init(answer.reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&args, &variant);
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
      dbus_bool_t flag = FALSE;
      dbus_message_iter_get_basic(&variant, &flag);
      value = flag != FALSE;
      read = true;
    }
  }
  dbus_message_unref(answer.reply);
  return read;
}
