#include "app/bus/DesktopNotices.h"

#include <dbus/dbus.h>

#include "platform/SessionBus.h"

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// The program's name and icon as its desktop file gives them.
constexpr char kApplicationName[] = "Kestrel";
constexpr char kIcon[] = "kestrel";
constexpr char kDesktopEntry[] = "org.kestrel.Kestrel";
// A daemon that does not answer in this time is taken as none.
constexpr int kCallTimeoutMs = 3000;

void AppendHint(DBusMessageIter* dict, const char* key, int type, const char* signature, const void* value) {
  DBusMessageIter entry;
  DBusMessageIter variant;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

}  // namespace

// The thread's private connection, closed with the thread.
struct DesktopNotices::Connection {
  DBusConnection* bus = nullptr;
  ~Connection() {
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
  }
};

DesktopNotices::DesktopNotices(std::string busAddress) : m_address(std::move(busAddress)) {
  dbus_threads_init_default();
  m_thread = std::thread([this] { Run(); });
}

DesktopNotices::~DesktopNotices() {
  {
    std::scoped_lock lock(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void DesktopNotices::Show(DesktopNotice notice) {
  {
    std::scoped_lock lock(m_lock);
    m_waiting.push_back(std::move(notice));
  }
  m_wake.notify_all();
}

void DesktopNotices::Run() {
  Connection connection;
  m_connection = &connection;
  std::unique_lock lock(m_lock);
  while (true) {
    m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
    if (m_stopping) break;
    DesktopNotice notice = std::move(m_waiting.front());
    m_waiting.pop_front();
    lock.unlock();
    Send(notice);
    lock.lock();
  }
  m_connection = nullptr;
}

bool DesktopNotices::Send(const DesktopNotice& notice) {
  if (m_connection->bus && !dbus_connection_get_is_connected(m_connection->bus)) {
    // The bus went away (the session ended, a test's daemon stopped): a
    // new one is looked for.
    dbus_connection_unref(m_connection->bus);
    m_connection->bus = nullptr;
    m_lastId = 0;
  }
  if (!m_connection->bus) {
    const std::string address = m_address.empty() ? platform::SessionBusAddress() : m_address;
    if (address.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (bus && !dbus_bus_register(bus, &error)) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
      bus = nullptr;
    }
    dbus_error_free(&error);
    if (!bus) return false;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    m_connection->bus = bus;
  }
  DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService, "Notify");
  DBusMessageIter args;
  dbus_message_iter_init_append(call, &args);
  const char* name = kApplicationName;
  const char* icon = kIcon;
  const char* summary = notice.summary.c_str();
  const char* body = notice.body.c_str();
  const dbus_uint32_t replaces = m_lastId;
  const dbus_int32_t expires = -1;
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &name);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
  DBusMessageIter actions;
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
  dbus_message_iter_close_container(&args, &actions);
  DBusMessageIter hints;
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
  const dbus_bool_t transient = TRUE;
  AppendHint(&hints, "transient", DBUS_TYPE_BOOLEAN, "b", &transient);
  const char* entry = kDesktopEntry;
  AppendHint(&hints, "desktop-entry", DBUS_TYPE_STRING, "s", &entry);
  // Low: a profile change is news, not an alarm.
  const unsigned char urgency = 0;
  AppendHint(&hints, "urgency", DBUS_TYPE_BYTE, "y", &urgency);
  dbus_message_iter_close_container(&args, &hints);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expires);

  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection->bus, call, kCallTimeoutMs, &error);
  dbus_message_unref(call);
  dbus_uint32_t id = 0;
  if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) m_lastId = id;
  if (reply) dbus_message_unref(reply);
  dbus_error_free(&error);
  return true;
}
