// The session watcher on logind (system bus) and the screen savers
// (session bus), each read by a SignalBus of its own.
#include "platform/SessionWatcher.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/SessionBus.h"
#include "platform/linux/DBusValues.h"
#include "platform/linux/SignalBus.h"

namespace platform {
namespace {

constexpr char kLogind[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSession[] = "org.freedesktop.login1.Session";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kSystemBusDefault[] = "unix:path=/var/run/dbus/system_bus_socket";

// The screen savers' interfaces: the freedesktop one (also KDE's), and
// those of desktops that kept their own name.
constexpr const char* kScreenSavers[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver",
                                         "org.mate.ScreenSaver", "org.cinnamon.ScreenSaver",
                                         "org.kde.screensaver"};

std::string SystemBusAddress() {
  const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  return address && *address ? address : kSystemBusDefault;
}

bool FirstBool(DBusMessage* message, bool& value) {
  dbus_bool_t flag = FALSE;
  if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_BOOLEAN, &flag, DBUS_TYPE_INVALID)) return false;
  value = flag != FALSE;
  return true;
}

// A descriptor that is closed when it is let go.
class HeldDelay {
 public:
  void Hold(int fd) {
    std::scoped_lock lock(m_lock);
    ReleaseLocked();
    m_fd = fd;
  }
  void Release() {
    std::scoped_lock lock(m_lock);
    ReleaseLocked();
  }
  ~HeldDelay() { Release(); }

 private:
  void ReleaseLocked() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }
  std::mutex m_lock;
  int m_fd = -1;
};

class LinuxSessionWatcher final : public SessionWatcher {
 public:
  explicit LinuxSessionWatcher(SessionListener& listener) : m_listener(listener) {
    StartLogind();
    StartScreenSaver();
  }
  // The buses stop (and their threads end) before the delays are let go.
  ~LinuxSessionWatcher() override {
    m_system.reset();
    m_session.reset();
  }

  void ReleaseSleepDelay() override { m_sleepDelay.Release(); }
  void ReleaseShutdownDelay() override { m_shutdownDelay.Release(); }
  bool HasSessionManager() const override { return m_hasLogind; }

 private:
  void StartLogind() {
    auto bus = std::make_unique<SignalBus>();
    if (!bus->Open(SystemBusAddress()) || !bus->HasOwner(kLogind)) return;
    m_system = std::move(bus);
    m_hasLogind = true;
    m_sleepDelay.Hold(TakeDelay("sleep"));
    m_shutdownDelay.Hold(TakeDelay("shutdown"));
    m_sessionPath = FindSession();
    m_system->AddMatch(std::string("type='signal',sender='") + kLogind + "',interface='" + kManager +
                       "',member='PrepareForSleep'");
    m_system->AddMatch(std::string("type='signal',sender='") + kLogind + "',interface='" + kManager +
                       "',member='PrepareForShutdown'");
    if (!m_sessionPath.empty()) {
      m_system->AddMatch(std::string("type='signal',sender='") + kLogind + "',interface='" + kProperties +
                         "',member='PropertiesChanged',path='" + m_sessionPath + "'");
      bool locked = false;
      if (ReadLockedHint(locked)) m_listener.OnLockedHint(locked);
    }
    m_system->Run([this](DBusMessage* signal) { OnSystemSignal(signal); });
  }

  void StartScreenSaver() {
    auto bus = std::make_unique<SignalBus>();
    if (!bus->Open(SessionBusAddress())) return;
    m_session = std::move(bus);
    for (const char* name : kScreenSavers) {
      m_session->AddMatch(std::string("type='signal',interface='") + name + "',member='ActiveChanged'");
    }
    m_session->Run([this](DBusMessage* signal) {
      if (std::strcmp(dbus_message_get_member(signal), "ActiveChanged") != 0) return;
      bool active = false;
      if (FirstBool(signal, active)) m_listener.OnScreenSaverActive(active);
    });
  }

  // A delay lock of `what`; -1 when logind refused it.
  int TakeDelay(const char* what) {
    DBusMessage* call = dbus_message_new_method_call(kLogind, kLogindPath, kManager, "Inhibit");
    if (!call) return -1;
    const char* who = "Kestrel";
    const char* why = "The keyboard's light is set before the computer goes on";
    const char* mode = "delay";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                             DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
    DBusMessage* reply = m_system->Call(call);
    dbus_message_unref(call);
    if (!reply) return -1;
    int fd = -1;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) fd = -1;
    dbus_message_unref(reply);
    return fd;
  }

  // The object of this program's session: the one $XDG_SESSION_ID names,
  // or the caller's own ("auto").
  std::string FindSession() {
    const char* id = std::getenv("XDG_SESSION_ID");
    const char* name = id && *id ? id : "auto";
    DBusMessage* call = dbus_message_new_method_call(kLogind, kLogindPath, kManager, "GetSession");
    if (!call) return {};
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = m_system->Call(call);
    dbus_message_unref(call);
    if (!reply) return {};
    const char* path = nullptr;
    std::string found;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) && path) found = path;
    dbus_message_unref(reply);
    return found;
  }

  bool ReadLockedHint(bool& locked) {
    DBusMessage* call = dbus_message_new_method_call(kLogind, m_sessionPath.c_str(), kProperties, "Get");
    if (!call) return false;
    const char* interface = kSession;
    const char* property = "LockedHint";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    DBusMessage* reply = m_system->Call(call);
    dbus_message_unref(call);
    if (!reply) return false;
    const std::optional<bool> value = VariantBoolean(reply);
    dbus_message_unref(reply);
    if (value) locked = *value;
    return value.has_value();
  }

  void OnSystemSignal(DBusMessage* signal) {
    const char* member = dbus_message_get_member(signal);
    if (!member) return;
    bool starting = false;
    if (std::strcmp(member, "PrepareForSleep") == 0 && FirstBool(signal, starting)) {
      // Awake again: the next sleep waits for the light as this one did.
      if (!starting) m_sleepDelay.Hold(TakeDelay("sleep"));
      m_listener.OnPrepareForSleep(starting);
    } else if (std::strcmp(member, "PrepareForShutdown") == 0 && FirstBool(signal, starting)) {
      if (!starting) m_shutdownDelay.Hold(TakeDelay("shutdown"));
      m_listener.OnPrepareForShutdown(starting);
    } else if (std::strcmp(member, "PropertiesChanged") == 0) {
      OnSessionProperties(signal);
    }
  }

  void OnSessionProperties(DBusMessage* signal) {
    DBusMessageIter args;
    if (!dbus_message_iter_init(signal, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) return;
    const char* interface = nullptr;
    dbus_message_iter_get_basic(&args, &interface);
    if (!interface || std::strcmp(interface, kSession) != 0) return;
    dbus_message_iter_next(&args);
    ForEachVariantEntry(&args, [this](const char* key, DBusMessageIter* variant) {
      if (std::strcmp(key, "LockedHint") != 0 || dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_BOOLEAN) return;
      dbus_bool_t value = FALSE;
      dbus_message_iter_get_basic(variant, &value);
      m_listener.OnLockedHint(value != FALSE);
    });
  }

  SessionListener& m_listener;
  bool m_hasLogind = false;
  std::string m_sessionPath;
  HeldDelay m_sleepDelay;
  HeldDelay m_shutdownDelay;
  std::unique_ptr<SignalBus> m_system;
  std::unique_ptr<SignalBus> m_session;
};

}  // namespace

std::unique_ptr<SessionWatcher> StartSessionWatcher(SessionListener& listener) {
  return std::make_unique<LinuxSessionWatcher>(listener);
}

}  // namespace platform
