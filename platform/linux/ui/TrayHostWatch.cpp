#include <dbus/dbus.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/TrayIcon.h"
#include "platform/SessionBus.h"
#include "platform/UiLoop.h"
#include "platform/linux/ui/DBusWait.h"
#include "platform/linux/ui/StatusNotifierIcon.h"
#include "platform/linux/ui/WindowSystem.h"

namespace platform {

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";

class LinuxTrayHostWatch : public TrayHostWatch {
 public:
  LinuxTrayHostWatch(WindowHandle owner, uint32_t message) : m_owner(owner), m_message(message) {
    WatchXEmbed();
    WatchBus();
  }

  ~LinuxTrayHostWatch() override {
    if (m_wait) m_wait->Stop();
    if (m_thread.joinable()) m_thread.join();
    m_wait.reset();
    if (m_connection) {
      dbus_connection_close(m_connection);
      dbus_connection_unref(m_connection);
    }
    WindowSystem& system = WindowSystem::Get();
    if (m_root && system.IsOpen()) {
      system.SetForeignHandler(m_root, nullptr);
      XSelectInput(system.GetDisplay(), m_root, NoEventMask);
      XFlush(system.GetDisplay());
    }
  }

 private:
  void Arrived() { PostMessage(m_owner, m_message, 0, kTrayHostArrived); }

  // A tray manager that takes the selection says so to every client with
  // a MANAGER message on the root window (to those that listen for the
  // root's structure events).
  void WatchXEmbed() {
    WindowSystem& system = WindowSystem::Get();
    if (!system.IsOpen()) return;
    Display* d = system.GetDisplay();
    m_root = DefaultRootWindow(d);
    const Atom manager = system.GetAtom("MANAGER");
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    const Atom selection = system.GetAtom(name.c_str());
    system.SetForeignHandler(m_root, [this, manager, selection](XEvent& event) {
      if (event.type == ClientMessage && event.xclient.message_type == manager &&
          static_cast<Atom>(event.xclient.data.l[1]) == selection) {
        Arrived();
      }
    });
    XSelectInput(d, m_root, StructureNotifyMask);
    XFlush(d);
  }

  // A watcher that comes (or a host that registers with one) is a signal
  // on the bus; the connection stays open and its thread sleeps until then.
  void WatchBus() {
    const std::string address = SessionBusAddress();
    if (address.empty()) return;
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_connection_open_private(address.c_str(), &error);
    if (m_connection) {
      dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
      if (dbus_bus_register(m_connection, &error)) {
        dbus_bus_add_match(m_connection,
                           "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                           "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'",
                           &error);
      }
      if (!dbus_error_is_set(&error)) {
        dbus_bus_add_match(m_connection,
                           "type='signal',interface='org.kde.StatusNotifierWatcher',"
                           "member='StatusNotifierHostRegistered'",
                           &error);
      }
    }
    const bool watching = m_connection && !dbus_error_is_set(&error) &&
                          dbus_connection_add_filter(m_connection, &LinuxTrayHostWatch::OnSignal, this, nullptr);
    dbus_error_free(&error);
    if (!watching) {
      if (m_connection) {
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
      }
      m_connection = nullptr;
      return;
    }
    m_wait = std::make_unique<DBusWait>(m_connection);
    m_thread = std::thread([this] {
      while (m_wait->WaitAndDispatch()) {
      }
    });
  }

  static DBusHandlerResult OnSignal(DBusConnection* connection, DBusMessage* message, void* data) {
    (void)connection;
    auto* self = static_cast<LinuxTrayHostWatch*>(data);
    if (dbus_message_is_signal(message, kWatcher, "StatusNotifierHostRegistered")) {
      self->Arrived();
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (!dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                              DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
        std::strcmp(name, kWatcher) == 0 && *newOwner != '\0') {
      self->Arrived();
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  WindowHandle m_owner;
  uint32_t m_message;
  ::Window m_root = 0;
  DBusConnection* m_connection = nullptr;
  std::unique_ptr<DBusWait> m_wait;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<TrayHostWatch> TrayHostWatch::Start(WindowHandle owner, uint32_t message) {
  return std::make_unique<LinuxTrayHostWatch>(owner, message);
}

}  // namespace platform
