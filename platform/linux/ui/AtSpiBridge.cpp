// The accessibility bridge on Linux: a session-bus watch of org.a11y.Status
// that joins the accessibility bus (AT-SPI2) while it says "on", the
// registry embedding the program's root, and method calls handed to the
// UI thread, which answers them from the toolkit's tree.
#include <dbus/dbus.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/AccessibilityBridge.h"
#include "platform/SessionBus.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "platform/linux/DBusValues.h"
#include "platform/linux/ui/AtSpiAnswers.h"
#include "platform/linux/ui/DBusWait.h"

namespace platform {

namespace {

constexpr char kA11yBusName[] = "org.a11y.Bus";
constexpr char kA11yBusPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kRegistry[] = "org.a11y.atspi.Registry";
constexpr char kEventObject[] = "org.a11y.atspi.Event.Object";
constexpr char kEventFocus[] = "org.a11y.atspi.Event.Focus";
// How long the watching thread waits for the accessibility bus's own
// answers (never the UI thread).
constexpr int kCallTimeoutMs = 3000;

// A private connection, closed and dropped with the holder.
struct Connection {
  DBusConnection* raw = nullptr;
  explicit Connection(DBusConnection* connection) : raw(connection) {}
  ~Connection() {
    if (!raw) return;
    dbus_connection_close(raw);
    dbus_connection_unref(raw);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

std::unique_ptr<Connection> OpenBus(const std::string& address) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
  if (!connection) {
    dbus_error_free(&error);
    return nullptr;
  }
  auto holder = std::make_unique<Connection>(connection);
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  if (!dbus_bus_register(connection, &error)) {
    dbus_error_free(&error);
    return nullptr;
  }
  return holder;
}

// What the UI thread and the bus threads share.  Work posted to the UI
// thread holds it weakly: a call that arrives after the bridge has gone
// is dropped.
struct Shared {
  std::mutex lock;
  // The accessibility bus while joined; under lock.
  DBusConnection* bus = nullptr;
  AtSpiContext context;
  // UI thread only; null once the bridge goes.
  AccessibleTree* tree = nullptr;
  WindowHandle window = 0;
  std::atomic<bool> connected{false};

  // Any thread: sends and drops `message` if joined.
  void Send(DBusMessage* message) {
    if (!message) return;
    {
      std::scoped_lock hold(lock);
      if (bus) dbus_connection_send(bus, message, nullptr);
    }
    dbus_message_unref(message);
  }
};

// Bus thread: every method call on the program's objects goes to the UI
// thread, which answers it.
DBusHandlerResult OnObjectCall(DBusConnection* connection, DBusMessage* message, void* data) {
  (void)connection;
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  auto& owner = *static_cast<std::weak_ptr<Shared>*>(data);
  const std::shared_ptr<Shared> shared = owner.lock();
  if (!shared) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  dbus_message_ref(message);
  std::weak_ptr<Shared> weak = shared;
  PostToUi(shared->window, [weak, message] {
    if (const auto alive = weak.lock(); alive && alive->tree) {
      AtSpiContext context;
      {
        std::scoped_lock hold(alive->lock);
        context = alive->context;
      }
      DBusMessage* reply = AnswerAtSpiCall(message, *alive->tree, context);
      {
        std::scoped_lock hold(alive->lock);
        alive->context.applicationId = context.applicationId;
      }
      alive->Send(reply);
    }
    dbus_message_unref(message);
  });
  return DBUS_HANDLER_RESULT_HANDLED;
}

void ForgetOwner(void* data) { delete static_cast<std::weak_ptr<Shared>*>(data); }
void ForgetPathOwner(DBusConnection* connection, void* data) {
  (void)connection;
  ForgetOwner(data);
}

class AtSpiBridge final : public AccessibilityBridge {
 public:
  AtSpiBridge(AccessibleTree& tree, WindowHandle window, const std::wstring& programName)
      : m_shared(std::make_shared<Shared>()) {
    m_shared->tree = &tree;
    m_shared->window = window;
    m_shared->context.programName = ToUtf8(programName);
  }

  ~AtSpiBridge() override {
    m_shared->tree = nullptr;
    {
      std::scoped_lock hold(m_stopLock);
      m_stopping = true;
      if (m_sessionWait) m_sessionWait->Stop();
    }
    if (m_watcher.joinable()) m_watcher.join();
    Leave();
    m_sessionWait.reset();
    m_session.reset();
  }

  // Starts the watching thread; false when there is nothing to watch.
  bool Start() {
    const std::string session = SessionBusAddress();
    const char* fixed = std::getenv("AT_SPI_BUS_ADDRESS");
    if (session.empty() && !(fixed && *fixed)) return false;
    dbus_threads_init_default();
    m_watcher = std::thread([this, session] { Watch(session); });
    return true;
  }

  bool Connected() const override { return m_shared->connected.load(); }

  void FocusChanged(AccessibleId node) override {
    if (!Connected()) return;
    EmitObject(node, kEventFocus, "Focus", "", 0, 0);
    StateChanged(node, accessible_state::kFocused, true);
  }
  void StateChanged(AccessibleId node, uint32_t state, bool on) override {
    if (!Connected()) return;
    EmitObject(node, kEventObject, "StateChanged", AtSpiStateName(state), on ? 1 : 0, 0);
  }
  void NameChanged(AccessibleId node) override { EmitProperty(node, "accessible-name"); }
  void ValueChanged(AccessibleId node) override { EmitProperty(node, "accessible-value"); }
  void ChildrenChanged(AccessibleId node) override {
    if (!Connected()) return;
    // One burst for the whole change: clients read the children again.
    EmitObject(node, kEventObject, "ChildrenChanged", "add", 0, 0);
  }
  void SelectionChanged(AccessibleId node) override {
    if (!Connected()) return;
    EmitObject(node, kEventObject, "SelectionChanged", "", 0, 0);
  }
  void Announce(const std::wstring& text) override {
    if (!Connected() || !m_shared->tree) return;
    const std::vector<AccessibleId> windows = m_shared->tree->TopLevels();
    const AccessibleId from = windows.empty() ? kAccessibleApplication : windows.front();
    // Politeness 1: after what is being read now.
    EmitObject(from, kEventObject, "Announcement", "", 1, 0, ToUtf8(text));
  }

 private:
  void EmitProperty(AccessibleId node, const char* property) {
    if (!Connected()) return;
    EmitObject(node, kEventObject, "PropertyChange", property, 0, 0);
  }

  // An AT-SPI2 event: (detail, detail1, detail2, any data, properties).
  void EmitObject(AccessibleId node, const char* interface, const char* member, const char* detail, int detail1,
                  int detail2, const std::string& text = {}) {
    const std::string path = AtSpiPath(node);
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), interface, member);
    DBusMessageIter args;
    DBusMessageIter variant;
    DBusMessageIter properties;
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &detail);
    const dbus_int32_t one = detail1;
    const dbus_int32_t two = detail2;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &one);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &two);
    if (!text.empty() || std::strcmp(member, "Announcement") == 0) {
      dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "s", &variant);
      const char* value = text.c_str();
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
    } else {
      dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "i", &variant);
      const dbus_int32_t zero = 0;
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &zero);
    }
    dbus_message_iter_close_container(&args, &variant);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &properties);
    dbus_message_iter_close_container(&args, &properties);
    m_shared->Send(signal);
  }

  // Watching thread.
  void Watch(const std::string& sessionAddress) {
    if (!sessionAddress.empty()) m_session = OpenBus(sessionAddress);
    if (!m_session) {
      // No session bus to ask: the fixed accessibility bus is taken as on.
      Join();
      return;
    }
    DBusConnection* session = m_session->raw;
    const std::string properties = std::string("type='signal',sender='") + kA11yBusName + "',path='" + kA11yBusPath +
                                   "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'";
    const std::string owner = std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                                          "member='NameOwnerChanged',arg0='") + kA11yBusName + "'";
    dbus_bus_add_match(session, properties.c_str(), nullptr);
    dbus_bus_add_match(session, owner.c_str(), nullptr);
    dbus_connection_add_filter(session, &AtSpiBridge::OnSessionMessage, this, nullptr);
    {
      std::scoped_lock hold(m_stopLock);
      if (m_stopping) return;
      m_sessionWait = std::make_unique<DBusWait>(session);
    }
    ReadStatus();
    Apply();
    while (m_sessionWait->WaitAndDispatch()) {
    }
    dbus_connection_remove_filter(session, &AtSpiBridge::OnSessionMessage, this);
  }

  // Watching thread: one flag of org.a11y.Status, false when the bus
  // launcher does not run (it is not started for this question).
  bool ReadFlag(const char* name) {
    DBusMessage* call = dbus_message_new_method_call(kA11yBusName, kA11yBusPath, "org.freedesktop.DBus.Properties", "Get");
    const char* interface = kStatus;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    dbus_message_set_auto_start(call, FALSE);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_session->raw, call, kCallTimeoutMs, nullptr);
    dbus_message_unref(call);
    if (!reply) return false;
    const bool on = VariantBoolean(reply).value_or(false);
    dbus_message_unref(reply);
    return on;
  }

  void ReadStatus() {
    m_enabled = ReadFlag("IsEnabled");
    m_screenReader = ReadFlag("ScreenReaderEnabled");
  }

  // Watching thread: joins or leaves as the flags say.
  void Apply() {
    const bool wanted = m_enabled || m_screenReader;
    if (wanted && !m_bus) Join();
    if (!wanted && m_bus) Leave();
  }

  static DBusHandlerResult OnSessionMessage(DBusConnection* connection, DBusMessage* message, void* data) {
    (void)connection;
    auto& bridge = *static_cast<AtSpiBridge*>(data);
    if (dbus_message_is_signal(message, "org.freedesktop.DBus.Properties", "PropertiesChanged")) {
      DBusMessageIter args;
      const char* interface = nullptr;
      if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
      }
      dbus_message_iter_get_basic(&args, &interface);
      if (std::strcmp(interface, kStatus) != 0 || !dbus_message_iter_next(&args)) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
      ForEachVariantEntry(&args, [&bridge](const char* key, DBusMessageIter* variant) {
        if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_BOOLEAN) return;
        dbus_bool_t value = FALSE;
        dbus_message_iter_get_basic(variant, &value);
        if (std::strcmp(key, "IsEnabled") == 0) bridge.m_enabled = value;
        if (std::strcmp(key, "ScreenReaderEnabled") == 0) bridge.m_screenReader = value;
      });
      bridge.Apply();
    } else if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
      const char* name = nullptr;
      const char* before = nullptr;
      const char* after = nullptr;
      if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                                &after, DBUS_TYPE_INVALID) &&
          std::strcmp(name, kA11yBusName) == 0) {
        if (*after) {
          bridge.ReadStatus();
        } else {
          bridge.m_enabled = bridge.m_screenReader = false;
        }
        bridge.Apply();
      }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }

  // Watching thread: the accessibility bus's address, as the desktop
  // gives it.
  std::string BusAddress() {
    const char* fixed = std::getenv("AT_SPI_BUS_ADDRESS");
    if (fixed && *fixed) return fixed;
    if (!m_session) return {};
    DBusMessage* call = dbus_message_new_method_call(kA11yBusName, kA11yBusPath, "org.a11y.Bus", "GetAddress");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_session->raw, call, kCallTimeoutMs, nullptr);
    dbus_message_unref(call);
    if (!reply) return {};
    const char* address = nullptr;
    std::string found;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID)) found = address;
    dbus_message_unref(reply);
    return found;
  }

  // Watching thread: joins the accessibility bus, exports the objects and
  // asks the registry to embed the program's root.
  void Join() {
    const std::string address = BusAddress();
    if (address.empty()) return;
    m_bus = OpenBus(address);
    if (!m_bus) return;
    DBusConnection* bus = m_bus->raw;
    static const DBusObjectPathVTable table = {&ForgetPathOwner, &OnObjectCall, nullptr, nullptr, nullptr, nullptr};
    // The root, every node below it and the cache reach the same handler.
    dbus_connection_register_fallback(bus, "/org/a11y/atspi", &table, new std::weak_ptr<Shared>(m_shared));
    {
      std::scoped_lock hold(m_shared->lock);
      m_shared->bus = bus;
      m_shared->context.uniqueName = dbus_bus_get_unique_name(bus);
    }
    m_busWait = std::make_unique<DBusWait>(bus);
    m_reader = std::thread([wait = m_busWait.get()] {
      while (wait->WaitAndDispatch()) {
      }
    });
    Embed();
  }

  // The registry answers with the desktop, the root's parent.  The answer
  // is read on the bus thread; nobody waits for it.
  void Embed() {
    DBusMessage* call = dbus_message_new_method_call(kRegistry, kAtSpiRootPath, "org.a11y.atspi.Socket", "Embed");
    DBusMessageIter args;
    dbus_message_iter_init_append(call, &args);
    AtSpiContext context;
    {
      std::scoped_lock hold(m_shared->lock);
      context = m_shared->context;
    }
    AppendAtSpiReference(&args, context, kAccessibleApplication);
    DBusPendingCall* pending = nullptr;
    {
      std::scoped_lock hold(m_shared->lock);
      dbus_connection_send_with_reply(m_shared->bus, call, &pending, DBUS_TIMEOUT_USE_DEFAULT);
    }
    dbus_message_unref(call);
    if (!pending) return;
    dbus_pending_call_set_notify(pending, &AtSpiBridge::OnEmbedded, new std::weak_ptr<Shared>(m_shared), &ForgetOwner);
    dbus_pending_call_unref(pending);
  }

  static void OnEmbedded(DBusPendingCall* pending, void* data) {
    const std::shared_ptr<Shared> shared = static_cast<std::weak_ptr<Shared>*>(data)->lock();
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    if (!shared || !reply) {
      if (reply) dbus_message_unref(reply);
      return;
    }
    DBusMessageIter args;
    DBusMessageIter reference;
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_iter_init(reply, &args) &&
        dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRUCT) {
      dbus_message_iter_recurse(&args, &reference);
      const char* name = nullptr;
      const char* path = nullptr;
      dbus_message_iter_get_basic(&reference, &name);
      dbus_message_iter_next(&reference);
      dbus_message_iter_get_basic(&reference, &path);
      std::scoped_lock hold(shared->lock);
      shared->context.desktopName = name;
      shared->context.desktopPath = path;
    }
    dbus_message_unref(reply);
    // Clients hear the program only once the registry knows it.
    shared->connected = true;
  }

  // Watching thread (and the destructor): leaves the accessibility bus.
  void Leave() {
    m_shared->connected = false;
    if (m_busWait) m_busWait->Stop();
    if (m_reader.joinable()) m_reader.join();
    {
      std::scoped_lock hold(m_shared->lock);
      m_shared->bus = nullptr;
    }
    m_busWait.reset();
    m_bus.reset();
  }

  std::shared_ptr<Shared> m_shared;
  std::thread m_watcher;
  std::unique_ptr<Connection> m_session;
  // The destructor stops the watching thread, which may be making its wait.
  std::mutex m_stopLock;
  bool m_stopping = false;
  std::unique_ptr<DBusWait> m_sessionWait;
  bool m_enabled = false;
  bool m_screenReader = false;
  std::unique_ptr<Connection> m_bus;
  std::unique_ptr<DBusWait> m_busWait;
  std::thread m_reader;
};

}  // namespace

std::unique_ptr<AccessibilityBridge> StartAccessibilityBridge(AccessibleTree& tree, WindowHandle window,
                                                              const std::wstring& programName) {
  auto bridge = std::make_unique<AtSpiBridge>(tree, window, programName);
  if (!bridge->Start()) return nullptr;
  return bridge;
}

}  // namespace platform
