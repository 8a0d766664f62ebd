#pragma once
// The two kinds of tray host, as small as the tests need them:
//  - SessionBus: a dbus-daemon of the test's own, its address in
//    DBUS_SESSION_BUS_ADDRESS while it lives;
//  - TinyWatcher: an org.kde.StatusNotifierWatcher with a host on that bus,
//    which records the items that register, plus a client connection that
//    calls an item's methods and reads its properties as a panel does;
//  - TinyXEmbedTray: a system tray on the X display (it owns
//    _NET_SYSTEM_TRAY_S0, takes docking requests into a green window at a
//    known place).
// Each runs its own thread; the test thread only reads what they recorded.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class SessionBus {
 public:
  SessionBus() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&m_pid, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      m_pid = 0;
      close(fds[0]);
      return;
    }
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') m_address.push_back(c);
    close(fds[0]);
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) m_old = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
  }
  ~SessionBus() {
    if (m_old) setenv("DBUS_SESSION_BUS_ADDRESS", m_old->c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
    }
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  bool Running() const { return !m_address.empty(); }
  const std::string& Address() const { return m_address; }

 private:
  pid_t m_pid = 0;
  std::string m_address;
  std::optional<std::string> m_old;
};

// A private connection to `address` that closes itself.
class BusConnection {
 public:
  explicit BusConnection(const std::string& address) {
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_connection_open_private(address.c_str(), &error);
    if (m_connection && !dbus_bus_register(m_connection, &error)) Close();
    dbus_error_free(&error);
  }
  ~BusConnection() { Close(); }
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;
  DBusConnection* Get() const { return m_connection; }
  bool Open() const { return m_connection != nullptr; }
  void Close() {
    if (!m_connection) return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
  }

 private:
  DBusConnection* m_connection = nullptr;
};

class TinyWatcher {
 public:
  explicit TinyWatcher(const std::string& address) : m_bus(address), m_client(address) {
    if (!m_bus.Open() || !m_client.Open()) return;
    DBusError error;
    dbus_error_init(&error);
    const int got = dbus_bus_request_name(m_bus.Get(), "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                          &error);
    dbus_error_free(&error);
    if (got != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) return;
    DBusObjectPathVTable table{};
    table.message_function = &TinyWatcher::OnMessage;
    if (!dbus_connection_register_object_path(m_bus.Get(), "/StatusNotifierWatcher", &table, this)) return;
    m_running = true;
    m_thread = std::thread([this] {
      while (m_running.load() && dbus_connection_read_write_dispatch(m_bus.Get(), 20)) {
      }
    });
  }
  ~TinyWatcher() {
    m_running = false;
    if (m_thread.joinable()) m_thread.join();
  }
  bool Running() const { return m_running.load(); }

  std::vector<std::string> Items() {
    std::scoped_lock lock(m_mutex);
    return m_items;
  }

  bool NameHasOwner(const std::string& name) {
    DBusError error;
    dbus_error_init(&error);
    const bool has = dbus_bus_name_has_owner(m_client.Get(), name.c_str(), &error);
    dbus_error_free(&error);
    return has;
  }

  // Calls a method of the item (x, y arguments) as the panel does on a
  // click; true when it answered without an error.
  bool CallItem(const std::string& service, const char* method, int x, int y) {
    DBusMessage* call =
        dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method);
    dbus_int32_t ax = x, ay = y;
    dbus_message_append_args(call, DBUS_TYPE_INT32, &ax, DBUS_TYPE_INT32, &ay, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_client.Get(), call, 2000, &error);
    dbus_message_unref(call);
    const bool ok = reply != nullptr;
    if (reply) dbus_message_unref(reply);
    dbus_error_free(&error);
    return ok;
  }

  // What a panel reads of the item.
  struct ItemView {
    bool answered = false;
    std::string id, title, status, tipTitle;
    int iconWidth = 0, iconHeight = 0;
    std::vector<uint8_t> iconBytes;
  };
  ItemView ReadItem(const std::string& service) {
    ItemView view;
    DBusMessage* call = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem",
                                                     "org.freedesktop.DBus.Properties", "GetAll");
    const char* iface = "org.kde.StatusNotifierItem";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_client.Get(), call, 2000, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    if (!reply) return view;
    view.answered = true;
    DBusMessageIter iter, dict;
    dbus_message_iter_init(reply, &iter);
    dbus_message_iter_recurse(&iter, &dict);
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
      DBusMessageIter entry, variant;
      dbus_message_iter_recurse(&dict, &entry);
      const char* name = nullptr;
      dbus_message_iter_get_basic(&entry, &name);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &variant);
      const std::string key = name;
      if (key == "Id") view.id = String(&variant);
      else if (key == "Title") view.title = String(&variant);
      else if (key == "Status") view.status = String(&variant);
      else if (key == "ToolTip") ReadTip(&variant, view);
      else if (key == "IconPixmap") ReadPixmap(&variant, view);
      dbus_message_iter_next(&dict);
    }
    dbus_message_unref(reply);
    return view;
  }

 private:
  static std::string String(DBusMessageIter* iter) {
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING) return "<not a string>";
    const char* text = nullptr;
    dbus_message_iter_get_basic(iter, &text);
    return text;
  }
  static void ReadTip(DBusMessageIter* variant, ItemView& view) {
    DBusMessageIter tip;
    dbus_message_iter_recurse(variant, &tip);
    dbus_message_iter_next(&tip);  // icon name
    dbus_message_iter_next(&tip);  // pictures
    view.tipTitle = String(&tip);
  }
  static void ReadPixmap(DBusMessageIter* variant, ItemView& view) {
    DBusMessageIter array, item, bytes;
    dbus_message_iter_recurse(variant, &array);
    if (dbus_message_iter_get_arg_type(&array) != DBUS_TYPE_STRUCT) return;
    dbus_message_iter_recurse(&array, &item);
    dbus_int32_t w = 0, h = 0;
    dbus_message_iter_get_basic(&item, &w);
    dbus_message_iter_next(&item);
    dbus_message_iter_get_basic(&item, &h);
    dbus_message_iter_next(&item);
    dbus_message_iter_recurse(&item, &bytes);
    const uint8_t* data = nullptr;
    int count = 0;
    dbus_message_iter_get_fixed_array(&bytes, &data, &count);
    view.iconWidth = w;
    view.iconHeight = h;
    view.iconBytes.assign(data, data + count);
  }

  static DBusHandlerResult OnMessage(DBusConnection* connection, DBusMessage* message, void* data) {
    auto* self = static_cast<TinyWatcher*>(data);
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(message, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem")) {
      const char* service = nullptr;
      dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
      {
        std::scoped_lock lock(self->m_mutex);
        self->m_items.push_back(service ? service : "");
      }
      reply = dbus_message_new_method_return(message);
    } else if (dbus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get")) {
      reply = dbus_message_new_method_return(message);
      DBusMessageIter iter, variant;
      dbus_message_iter_init_append(reply, &iter);
      dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "b", &variant);
      const dbus_bool_t yes = TRUE;
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &yes);
      dbus_message_iter_close_container(&iter, &variant);
    } else {
      return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  BusConnection m_bus;
  BusConnection m_client;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::string> m_items;
};

class TinyXEmbedTray {
 public:
  // Where the tray sits (screen) and where it puts the icon inside itself.
  static constexpr int kLeft = 1200, kTop = 0, kSize = 48;
  static constexpr int kIconOffset = 12, kIconSize = 24;
  static constexpr unsigned long kGreen = 0x00C000;

  // With `argbVisual` the tray asks its icons to use a 32-bit visual
  // (_NET_SYSTEM_TRAY_VISUAL), as compositing trays do.
  explicit TinyXEmbedTray(bool argbVisual = false) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    Display* d = m_display;
    const ::Window root = DefaultRootWindow(d);
    m_window = XCreateSimpleWindow(d, root, kLeft, kTop, kSize, kSize, 0, 0, kGreen);
    if (argbVisual) {
      XVisualInfo info{};
      if (!XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &info)) return;
      const unsigned long id = info.visualid;
      XChangeProperty(d, m_window, XInternAtom(d, "_NET_SYSTEM_TRAY_VISUAL", False), XA_VISUALID, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(d, m_window, CWOverrideRedirect, &attributes);
    XSelectInput(d, m_window, SubstructureNotifyMask);
    XMapRaised(d, m_window);
    const Atom selection = XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False);
    m_opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    XSetSelectionOwner(d, selection, m_window, CurrentTime);
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(d, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(selection);
    manager.xclient.data.l[2] = static_cast<long>(m_window);
    XSendEvent(d, root, False, StructureNotifyMask, &manager);
    XSync(d, False);
    m_running = true;
    m_thread = std::thread([this] { Run(); });
  }
  ~TinyXEmbedTray() {
    m_running = false;
    if (m_thread.joinable()) m_thread.join();
    if (m_display) {
      // The tray closes: its window goes, and with it the selection.
      XDestroyWindow(m_display, m_window);
      XCloseDisplay(m_display);
    }
  }
  TinyXEmbedTray(const TinyXEmbedTray&) = delete;
  TinyXEmbedTray& operator=(const TinyXEmbedTray&) = delete;

  bool Running() const { return m_running.load(); }
  // The icon window docked now (0: none, or it went).
  unsigned long Docked() const { return m_docked.load(); }
  int Docks() const { return m_docks.load(); }
  static int IconCentreX() { return kLeft + kIconOffset + kIconSize / 2; }
  static int IconCentreY() { return kTop + kIconOffset + kIconSize / 2; }

 private:
  void Run() {
    Display* d = m_display;
    while (m_running.load()) {
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      if (XPending(d) == 0) poll(&fd, 1, 20);
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == ClientMessage && event.xclient.message_type == m_opcode && event.xclient.data.l[1] == 0) {
          const ::Window icon = static_cast<::Window>(event.xclient.data.l[2]);
          XSelectInput(d, icon, StructureNotifyMask);
          XReparentWindow(d, icon, m_window, kIconOffset, kIconOffset);
          XResizeWindow(d, icon, kIconSize, kIconSize);
          XMapRaised(d, icon);
          XSync(d, False);
          m_docked = icon;
          ++m_docks;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == m_docked.load()) {
          m_docked = 0;
        }
      }
    }
  }

  Display* m_display = nullptr;
  ::Window m_window = 0;
  Atom m_opcode = 0;
  std::atomic<bool> m_running{false};
  std::atomic<unsigned long> m_docked{0};
  std::atomic<int> m_docks{0};
  std::thread m_thread;
};
