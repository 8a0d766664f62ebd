#include "app/bus/KWinScript.h"

#include <dbus/dbus.h>

namespace {

constexpr char kKWin[] = "org.kde.KWin";
constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScripting[] = "org.kde.kwin.Scripting";
constexpr int kCallTimeoutMs = 3000;

// One call to KWin's scripting object with string arguments; the reply,
// or null when KWin did not answer or answered with an error.
DBusMessage* CallScripting(DBusConnection* bus, const char* method, const char* first = nullptr,
                           const char* second = nullptr) {
  DBusMessage* call = dbus_message_new_method_call(kKWin, kScriptingPath, kScripting, method);
  // KWin is never started for this.
  dbus_message_set_auto_start(call, FALSE);
  if (first) dbus_message_append_args(call, DBUS_TYPE_STRING, &first, DBUS_TYPE_INVALID);
  if (second) dbus_message_append_args(call, DBUS_TYPE_STRING, &second, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
  dbus_message_unref(call);
  dbus_error_free(&error);
  return reply;
}

bool KWinPresent(DBusConnection* bus) {
  const char* name = kKWin;
  DBusMessage* call =
      dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
  dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
  dbus_message_unref(call);
  dbus_bool_t present = FALSE;
  if (reply) {
    dbus_message_get_args(reply, &error, DBUS_TYPE_BOOLEAN, &present, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
  }
  dbus_error_free(&error);
  return present == TRUE;
}

// Loads and starts the script; true when KWin took it.
bool Load(DBusConnection* bus, const std::string& path) {
  // A script of a Kestrel that ended without unloading it goes first, so
  // that two never report at once.
  if (DBusMessage* reply = CallScripting(bus, "unloadScript", KWinScript::kPluginName)) dbus_message_unref(reply);
  DBusMessage* reply = CallScripting(bus, "loadScript", path.c_str(), KWinScript::kPluginName);
  if (!reply) return false;
  dbus_int32_t id = -1;
  DBusError error;
  dbus_error_init(&error);
  dbus_message_get_args(reply, &error, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID);
  dbus_error_free(&error);
  dbus_message_unref(reply);
  if (id < 0) return false;
  // start() runs every script loaded and not yet running: ours.
  if (DBusMessage* started = CallScripting(bus, "start")) dbus_message_unref(started);
  return true;
}

}  // namespace

KWinScript::KWinScript(std::string busAddress, std::string scriptPath)
    : m_address(std::move(busAddress)), m_path(std::move(scriptPath)) {
  dbus_threads_init_default();
  m_thread = std::thread([this] { Run(); });
}

KWinScript::~KWinScript() {
  {
    std::scoped_lock lock(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void KWinScript::Run() {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = m_address.empty() ? nullptr : dbus_connection_open_private(m_address.c_str(), &error);
  if (bus && !dbus_bus_register(bus, &error)) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
  }
  dbus_error_free(&error);
  if (bus) dbus_connection_set_exit_on_disconnect(bus, FALSE);
  const bool loaded = bus && KWinPresent(bus) && Load(bus, m_path);
  if (loaded) {
    std::unique_lock lock(m_lock);
    m_wake.wait(lock, [this] { return m_stopping; });
    lock.unlock();
    if (DBusMessage* reply = CallScripting(bus, "unloadScript", kPluginName)) dbus_message_unref(reply);
  }
  // Without KWin the connection is not kept for nothing.
  if (bus) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }
}
