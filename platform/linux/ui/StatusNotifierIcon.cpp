#include "platform/linux/ui/StatusNotifierIcon.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SessionBus.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "platform/linux/ui/DBusWait.h"
#include "platform/linux/ui/TrayPicture.h"

namespace platform {

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
constexpr int kCallTimeoutMs = 1000;
constexpr int kLargestPixmap = 64;

constexpr char kIntrospection[] =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n"
    " <interface name=\"org.kde.StatusNotifierItem\">\n"
    "  <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
    "  <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "  <method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"out\"/></method>\n"
    "  <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>\n"
    " </interface>\n"
    "</node>\n";

const char* const kPropertyNames[] = {"Category", "Id",         "Title",      "Status",
                                      "WindowId", "IconName",   "IconPixmap", "ItemIsMenu",
                                      "ToolTip"};

struct ConnectionCloser {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;

// A DBusError that frees itself.
struct Error {
  Error() { dbus_error_init(&error); }
  ~Error() { dbus_error_free(&error); }
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;
  bool IsSet() const { return dbus_error_is_set(&error); }
  DBusError error;
};

class StatusNotifierIcon : public TrayIcon {
 public:
  explicit StatusNotifierIcon(const TrayIconOptions& options) : m_options(options) {
    // Hosts scale the picture to their panel; a large one would only make
    // every property read large.
    m_iconWidth = std::min(m_options.width, kLargestPixmap);
    m_iconHeight = std::min(m_options.height, kLargestPixmap);
    m_iconBytes = NetworkArgbBytes(
        FitPicture(m_options.pixels, m_options.width, m_options.height, m_iconWidth, m_iconHeight));
    m_title = ToUtf8(m_options.tip);
    m_id = ToUtf8(m_options.name);
  }

  ~StatusNotifierIcon() override {
    if (m_wait) m_wait->Stop();
    if (m_thread.joinable()) m_thread.join();
    m_wait.reset();
    // Closing the connection gives up the item's name: the watcher drops
    // the item when its name goes.
    m_connection.reset();
  }

  bool Start() {
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    dbus_threads_init_default();
    Error error;
    DBusConnection* raw = dbus_connection_open_private(address.c_str(), &error.error);
    if (!raw) return false;
    m_connection.reset(raw);
    DBusConnection* c = raw;
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    if (!dbus_bus_register(c, &error.error)) return false;
    if (!dbus_bus_name_has_owner(c, kWatcher, &error.error) || !HostRegistered()) return false;

    static std::atomic<int> serial{0};
    m_service = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    if (dbus_bus_request_name(c, m_service.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error.error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      return false;
    }
    DBusObjectPathVTable table{};
    table.message_function = &StatusNotifierIcon::OnObjectMessage;
    if (!dbus_connection_register_object_path(c, kItemPath, &table, this)) return false;
    // A watcher that restarts (the panel was restarted) must be told again.
    dbus_bus_add_match(c,
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'",
                       &error.error);
    if (error.IsSet()) return false;
    if (!dbus_connection_add_filter(c, &StatusNotifierIcon::OnFilter, this, nullptr)) return false;

    MessagePtr reply(dbus_connection_send_with_reply_and_block(c, RegisterCall().get(), kCallTimeoutMs,
                                                                &error.error));
    if (!reply) return false;
    m_shown = true;
    m_wait = std::make_unique<DBusWait>(c);
    m_thread = std::thread([this] { Run(); });
    return true;
  }

  TrayHost Host() const override { return TrayHost::StatusNotifier; }
  bool IsShown() const override { return m_shown.load(); }
  void SetTip(const std::wstring& tip) override {
    {
      std::scoped_lock lock(m_tipLock);
      m_tip = ToUtf8(tip);
    }
    // Hosts read the tip again when told it changed.
    if (!m_connection) return;
    MessagePtr signal(dbus_message_new_signal(kItemPath, "org.kde.StatusNotifierItem", "NewToolTip"));
    if (signal) dbus_connection_send(m_connection.get(), signal.get(), nullptr);
  }

 private:
  // A watcher without a host would take the item and show it nowhere.
  // A watcher that does not say counts as having one.
  bool HostRegistered() {
    MessagePtr call(dbus_message_new_method_call(kWatcher, kWatcherPath, kProperties, "Get"));
    if (!call) return false;
    const char* iface = kWatcher;
    const char* property = "IsStatusNotifierHostRegistered";
    dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    Error error;
    MessagePtr reply(
        dbus_connection_send_with_reply_and_block(m_connection.get(), call.get(), kCallTimeoutMs, &error.error));
    if (!reply) return true;
    DBusMessageIter iter, variant;
    if (!dbus_message_iter_init(reply.get(), &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
      return true;
    }
    dbus_message_iter_recurse(&iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN) return true;
    dbus_bool_t value = TRUE;
    dbus_message_iter_get_basic(&variant, &value);
    return value;
  }

  MessagePtr RegisterCall() const {
    MessagePtr call(
        dbus_message_new_method_call(kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem"));
    const char* service = m_service.c_str();
    if (call) dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
    return call;
  }

  void Run() {
    while (m_wait->WaitAndDispatch()) {
    }
    // The bus went away, and every host with it (or the icon is going).
    if (!dbus_connection_get_is_connected(m_connection.get()) && m_shown.exchange(false)) Notify(kTrayHostGone);
  }

  void Notify(intptr_t what) { PostMessage(m_options.owner, m_options.callbackMessage, 0, what); }

  static DBusHandlerResult OnFilter(DBusConnection* connection, DBusMessage* message, void* data) {
    (void)connection;
    auto* self = static_cast<StatusNotifierIcon*>(data);
    if (!dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                               DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) ||
        std::strcmp(name, kWatcher) != 0) {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (*newOwner == '\0') {
      if (self->m_shown.exchange(false)) self->Notify(kTrayHostGone);
    } else if (MessagePtr call = self->RegisterCall()) {
      // Not waited for: this thread is the one that would read the answer.
      dbus_connection_send(self->m_connection.get(), call.get(), nullptr);
      self->m_shown = true;
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  static DBusHandlerResult OnObjectMessage(DBusConnection* connection, DBusMessage* message, void* data) {
    return static_cast<StatusNotifierIcon*>(data)->Answer(connection, message);
  }

  // Method calls may come without an interface; the member then decides.
  static bool Is(DBusMessage* message, const char* iface, const char* member) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
    const char* got = dbus_message_get_interface(message);
    return (!got || std::strcmp(got, iface) == 0) && std::strcmp(dbus_message_get_member(message), member) == 0;
  }

  DBusHandlerResult Answer(DBusConnection* connection, DBusMessage* message) {
    MessagePtr reply;
    if (Is(message, kItemInterface, "Activate")) {
      Notify(WM_LBUTTONDOWN);
      reply.reset(dbus_message_new_method_return(message));
    } else if (Is(message, kItemInterface, "ContextMenu")) {
      Notify(WM_RBUTTONUP);
      reply.reset(dbus_message_new_method_return(message));
    } else if (Is(message, kItemInterface, "SecondaryActivate") || Is(message, kItemInterface, "Scroll")) {
      reply.reset(dbus_message_new_method_return(message));
    } else if (Is(message, kProperties, "Get")) {
      reply = AnswerGet(message);
    } else if (Is(message, kProperties, "GetAll")) {
      reply = AnswerGetAll(message);
    } else if (Is(message, kIntrospectable, "Introspect")) {
      reply.reset(dbus_message_new_method_return(message));
      const char* text = kIntrospection;
      if (reply) dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    } else {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (reply) dbus_connection_send(connection, reply.get(), nullptr);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  MessagePtr AnswerGet(DBusMessage* message) {
    const char* iface = nullptr;
    const char* property = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &property,
                               DBUS_TYPE_INVALID) ||
        std::strcmp(iface, kItemInterface) != 0 || !IsProperty(property)) {
      return MessagePtr(
          dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property of the item"));
    }
    MessagePtr reply(dbus_message_new_method_return(message));
    if (!reply) return reply;
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply.get(), &iter);
    AppendVariant(&iter, property);
    return reply;
  }

  MessagePtr AnswerGetAll(DBusMessage* message) {
    const char* iface = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID)) {
      return MessagePtr(dbus_message_new_error(message, DBUS_ERROR_INVALID_ARGS, "An interface name is needed"));
    }
    MessagePtr reply(dbus_message_new_method_return(message));
    if (!reply) return reply;
    DBusMessageIter iter, dict;
    dbus_message_iter_init_append(reply.get(), &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    if (std::strcmp(iface, kItemInterface) == 0) {
      for (const char* property : kPropertyNames) {
        DBusMessageIter entry;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &property);
        AppendVariant(&entry, property);
        dbus_message_iter_close_container(&dict, &entry);
      }
    }
    dbus_message_iter_close_container(&iter, &dict);
    return reply;
  }

  static bool IsProperty(const char* name) {
    for (const char* property : kPropertyNames) {
      if (std::strcmp(property, name) == 0) return true;
    }
    return false;
  }

  static void AppendString(DBusMessageIter* iter, const std::string& text) {
    const char* value = text.c_str();
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
  }

  // a(iiay): the one picture.
  void AppendPixmaps(DBusMessageIter* iter) const {
    DBusMessageIter array, item, bytes;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
    if (!m_iconBytes.empty()) {
      dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &item);
      const dbus_int32_t width = m_iconWidth;
      const dbus_int32_t height = m_iconHeight;
      dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &width);
      dbus_message_iter_append_basic(&item, DBUS_TYPE_INT32, &height);
      dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "y", &bytes);
      const uint8_t* data = m_iconBytes.data();
      dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(m_iconBytes.size()));
      dbus_message_iter_close_container(&item, &bytes);
      dbus_message_iter_close_container(&array, &item);
    }
    dbus_message_iter_close_container(iter, &array);
  }

  void AppendVariant(DBusMessageIter* iter, const std::string& property) const {
    DBusMessageIter variant;
    if (property == "WindowId") {
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "i", &variant);
      const dbus_int32_t none = 0;
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &none);
    } else if (property == "ItemIsMenu") {
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "b", &variant);
      const dbus_bool_t no = FALSE;
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &no);
    } else if (property == "IconPixmap") {
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "a(iiay)", &variant);
      AppendPixmaps(&variant);
    } else if (property == "ToolTip") {
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "(sa(iiay)ss)", &variant);
      DBusMessageIter tip, noPixmaps;
      dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &tip);
      AppendString(&tip, "");
      dbus_message_iter_open_container(&tip, DBUS_TYPE_ARRAY, "(iiay)", &noPixmaps);
      dbus_message_iter_close_container(&tip, &noPixmaps);
      AppendString(&tip, m_title);
      {
        std::scoped_lock lock(m_tipLock);
        AppendString(&tip, m_tip);
      }
      dbus_message_iter_close_container(&variant, &tip);
    } else {
      dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "s", &variant);
      std::string value;
      if (property == "Category") value = "ApplicationStatus";
      else if (property == "Id") value = m_id;
      else if (property == "Title") value = m_title;
      else if (property == "Status") value = "Active";
      AppendString(&variant, value);
    }
    dbus_message_iter_close_container(iter, &variant);
  }

  TrayIconOptions m_options;
  std::vector<uint8_t> m_iconBytes;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  std::string m_title;
  // Written by the UI thread, read by the bus thread.
  mutable std::mutex m_tipLock;
  std::string m_tip;
  std::string m_id;
  std::string m_service;
  Connection m_connection;
  std::unique_ptr<DBusWait> m_wait;
  std::thread m_thread;
  std::atomic<bool> m_shown{false};
};

}  // namespace

std::unique_ptr<TrayIcon> CreateStatusNotifierIcon(const TrayIconOptions& options) {
  auto icon = std::make_unique<StatusNotifierIcon>(options);
  if (!icon->Start()) return nullptr;
  return icon;
}

}  // namespace platform
