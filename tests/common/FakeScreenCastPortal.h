#pragma once
// A stand-in for the desktop portal's ScreenCast on the session bus of
// $DBUS_SESSION_BUS_ADDRESS, answering the way the real one does (a request
// path at once, then the Request's Response signal), with the answer to
// Start chosen by the test: 1 is the user's "no".  It writes down what it
// was asked, so that a test can read the options the program sent.
//
// Thread rules: its own thread serves the bus; read what it recorded with
// Calls() and Options(), which lock.
#include <dbus/dbus.h>

#include "tests/common/UnixSocket.h"
#include "tests/common/WaylandDesktop.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <functional>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testdesktop {

class FakeScreenCastPortal {
 public:
  // With `pipewireSocket`, Start offers the stream `node()` names and
  // OpenPipeWireRemote hands out a connection to that daemon.
  explicit FakeScreenCastPortal(std::uint32_t startResponse, std::string pipewireSocket = {},
                                std::function<std::uint32_t()> node = {})
      : m_startResponse(startResponse), m_pipewireSocket(std::move(pipewireSocket)), m_node(std::move(node)) {
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    // Its own connection to the bus of the moment (libdbus's session bus
    // lookup would keep the first test's address).
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    m_bus = address ? dbus_connection_open_private(address, &error) : nullptr;
    if (m_bus && !dbus_bus_register(m_bus, &error)) {
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
      m_bus = nullptr;
    }
    if (m_bus) {
      dbus_connection_set_exit_on_disconnect(m_bus, FALSE);
      m_ready = dbus_bus_request_name(m_bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
      dbus_connection_add_filter(m_bus, &FakeScreenCastPortal::OnMessage, this, nullptr);
    }
    dbus_error_free(&error);
    if (m_ready) {
      m_thread = std::thread([this] {
        while (!m_stop && dbus_connection_read_write_dispatch(m_bus, 50)) {
        }
      });
    }
  }
  ~FakeScreenCastPortal() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_bus) {
      dbus_connection_remove_filter(m_bus, &FakeScreenCastPortal::OnMessage, this);
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
    }
  }
  FakeScreenCastPortal(const FakeScreenCastPortal&) = delete;
  FakeScreenCastPortal& operator=(const FakeScreenCastPortal&) = delete;

  bool Ready() const { return m_ready; }
  // The desktop ends the session, as when the user stops sharing.
  void CloseSession() {
    std::scoped_lock lock(m_lock);
    if (m_session.empty()) return;
    DBusMessage* signal = dbus_message_new_signal(m_session.c_str(), "org.freedesktop.portal.Session", "Closed");
    dbus_message_set_destination(signal, m_client.c_str());
    DBusMessageIter args, details;
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &details);
    dbus_message_iter_close_container(&args, &details);
    dbus_connection_send(m_bus, signal, nullptr);
    dbus_connection_flush(m_bus);
    dbus_message_unref(signal);
  }
  std::vector<std::string> Calls() const {
    std::scoped_lock lock(m_lock);
    return m_calls;
  }
  // The options of the last call of `method`, each value as text.
  std::map<std::string, std::string> Options(const std::string& method) const {
    std::scoped_lock lock(m_lock);
    const auto found = m_options.find(method);
    return found == m_options.end() ? std::map<std::string, std::string>{} : found->second;
  }

 private:
  static std::map<std::string, std::string> ReadOptions(DBusMessage* message) {
    std::map<std::string, std::string> options;
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args)) return options;
    // The options are the last argument.
    while (dbus_message_iter_has_next(&args)) dbus_message_iter_next(&args);
    if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY) return options;
    DBusMessageIter entries;
    dbus_message_iter_recurse(&args, &entries);
    for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
      DBusMessageIter entry, value;
      dbus_message_iter_recurse(&entries, &entry);
      const char* key = nullptr;
      dbus_message_iter_get_basic(&entry, &key);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &value);
      const int type = dbus_message_iter_get_arg_type(&value);
      if (type == DBUS_TYPE_STRING) {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&value, &text);
        options[key] = text;
      } else if (type == DBUS_TYPE_UINT32) {
        dbus_uint32_t number = 0;
        dbus_message_iter_get_basic(&value, &number);
        options[key] = std::to_string(number);
      } else if (type == DBUS_TYPE_BOOLEAN) {
        dbus_bool_t flag = FALSE;
        dbus_message_iter_get_basic(&value, &flag);
        options[key] = flag ? "true" : "false";
      }
    }
    return options;
  }

  static void AppendText(DBusMessageIter* results, const char* key, const std::string& text) {
    DBusMessageIter entry, variant;
    const char* value = text.c_str();
    dbus_message_iter_open_container(results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(results, &entry);
  }

  // streams: one monitor, the node given, with its size.
  static void AppendStreams(DBusMessageIter* results, dbus_uint32_t node) {
    DBusMessageIter entry, variant, streams, stream, properties, property, value, size;
    const char* key = "streams";
    dbus_message_iter_open_container(results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a(ua{sv})", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(ua{sv})", &streams);
    dbus_message_iter_open_container(&streams, DBUS_TYPE_STRUCT, nullptr, &stream);
    dbus_message_iter_append_basic(&stream, DBUS_TYPE_UINT32, &node);
    dbus_message_iter_open_container(&stream, DBUS_TYPE_ARRAY, "{sv}", &properties);
    const char* sizeKey = "size";
    dbus_message_iter_open_container(&properties, DBUS_TYPE_DICT_ENTRY, nullptr, &property);
    dbus_message_iter_append_basic(&property, DBUS_TYPE_STRING, &sizeKey);
    dbus_message_iter_open_container(&property, DBUS_TYPE_VARIANT, "(ii)", &value);
    dbus_message_iter_open_container(&value, DBUS_TYPE_STRUCT, nullptr, &size);
    const dbus_int32_t width = 640, height = 480;
    dbus_message_iter_append_basic(&size, DBUS_TYPE_INT32, &width);
    dbus_message_iter_append_basic(&size, DBUS_TYPE_INT32, &height);
    dbus_message_iter_close_container(&value, &size);
    dbus_message_iter_close_container(&property, &value);
    dbus_message_iter_close_container(&properties, &property);
    dbus_message_iter_close_container(&stream, &properties);
    dbus_message_iter_close_container(&streams, &stream);
    dbus_message_iter_close_container(&variant, &streams);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(results, &entry);
  }

  static std::string SenderPart(DBusMessage* message) {
    std::string sender = dbus_message_get_sender(message);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    return sender;
  }

  static DBusHandlerResult OnMessage(DBusConnection* bus, DBusMessage* message, void* data) {
    auto* self = static_cast<FakeScreenCastPortal*>(data);
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const std::string interface = dbus_message_get_interface(message) ? dbus_message_get_interface(message) : "";
    const std::string method = dbus_message_get_member(message);
    const auto options = ReadOptions(message);
    {
      std::scoped_lock lock(self->m_lock);
      self->m_calls.push_back(interface == "org.freedesktop.portal.ScreenCast" ? method : interface + "." + method);
      self->m_options[method] = options;
    }
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (interface == "org.freedesktop.DBus.Properties") {
      // AvailableCursorModes: hidden, drawn in and beside the picture.
      DBusMessageIter args, variant;
      const dbus_uint32_t modes = 7;
      dbus_message_iter_init_append(reply, &args);
      dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "u", &variant);
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &modes);
      dbus_message_iter_close_container(&args, &variant);
      dbus_connection_send(bus, reply, nullptr);
      dbus_message_unref(reply);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (method == "OpenPipeWireRemote") {
      // A connection of its own to the daemon, handed over as a file.
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, self->m_pipewireSocket.c_str(), sizeof address.sun_path - 1);
      if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID);
      } else {
        dbus_message_unref(reply);
        reply = dbus_message_new_error(message, "org.freedesktop.portal.Error.Failed", "no PipeWire");
      }
      if (fd >= 0) ::close(fd);
      dbus_connection_send(bus, reply, nullptr);
      dbus_message_unref(reply);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (interface != "org.freedesktop.portal.ScreenCast") {
      dbus_connection_send(bus, reply, nullptr);
      dbus_message_unref(reply);
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    const auto token = options.find("handle_token");
    const std::string request = "/org/freedesktop/portal/desktop/request/" + SenderPart(message) + "/" +
                                (token == options.end() ? std::string("t") : token->second);
    const char* path = request.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);

    DBusMessage* signal = dbus_message_new_signal(path, "org.freedesktop.portal.Request", "Response");
    dbus_message_set_destination(signal, dbus_message_get_sender(message));
    const dbus_uint32_t response = method == "Start" ? self->m_startResponse : 0;
    DBusMessageIter args, results;
    dbus_message_iter_init_append(signal, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
    if (method == "CreateSession") {
      const auto sessionToken = options.find("session_handle_token");
      const std::string session = "/org/freedesktop/portal/desktop/session/" + SenderPart(message) + "/" +
                                  (sessionToken == options.end() ? std::string("s") : sessionToken->second);
      DBusMessageIter entry, variant;
      const char* key = "session_handle";
      const char* value = session.c_str();
      dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&results, &entry);
      std::scoped_lock lock(self->m_lock);
      self->m_session = session;
      self->m_client = dbus_message_get_sender(message);
    }
    if (method == "Start" && response == 0 && self->m_node) {
      AppendStreams(&results, self->m_node());
      AppendText(&results, "restore_token", "stand-in-token-" + std::to_string(++self->m_tokens));
    }
    dbus_message_iter_close_container(&args, &results);
    dbus_connection_send(bus, signal, nullptr);
    dbus_message_unref(signal);
    return DBUS_HANDLER_RESULT_HANDLED;
  }

  std::uint32_t m_startResponse;
  std::string m_pipewireSocket;
  std::function<std::uint32_t()> m_node;
  int m_tokens = 0;
  std::string m_session;
  std::string m_client;
  DBusConnection* m_bus = nullptr;
  bool m_ready = false;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::vector<std::string> m_calls;
  std::map<std::string, std::map<std::string, std::string>> m_options;
};

// A private session bus (dbus-daemon started here) for tests that need no
// desktop behind it; the test's DBUS_SESSION_BUS_ADDRESS points at it while
// the object lives.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    char folder[] = "/tmp/kestrel-bus-XXXXXX";
    if (!::mkdtemp(folder)) return;
    m_folder = folder;
    const std::string address = "unix:path=" + m_folder + "/bus";
    std::string config = m_folder + "/bus.conf";
    if (FILE* file = std::fopen(config.c_str(), "w")) {
      std::fprintf(file,
                   "<busconfig><type>session</type><listen>%s</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                   "</busconfig>\n",
                   address.c_str());
      std::fclose(file);
    }
    std::string configArg = "--config-file=" + config;
    char program[] = "dbus-daemon", nofork[] = "--nofork";
    char* argv[] = {program, nofork, configArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&m_pid, program, &actions, nullptr, argv, environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (m_pid > 0 && PollUntil([&] { return UnixSocketAccepts(m_folder + "/bus"); })) {
      m_env = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address);
    }
  }
  ~PrivateSessionBus() {
    m_env.reset();
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
    std::error_code error;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, error);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  bool Ready() const { return m_env != nullptr; }

 private:
  std::string m_folder;
  pid_t m_pid = 0;
  std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace testdesktop
