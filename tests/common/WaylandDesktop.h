#pragma once
// A whole Wayland desktop for one test, made of Debian's own programs and
// started here: a private session bus (dbus-daemon with no services to
// start on demand), sway on its headless back end with a solid background
// colour on its one output, PipeWire with WirePlumber, the permission store,
// and xdg-desktop-portal with the wlroots back end, told to share the
// headless output without asking.  The test's environment points at it
// (DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY as an absolute path) while the
// object lives; everything is stopped, youngest first, when it goes.
//
// sway will not run as root: there it runs as "nobody" in a runtime folder
// open to it.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/Deadline.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/UnixSocket.h"

extern char** environ;

namespace testdesktop {

inline bool ProgramExists(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

inline std::string FindProgram(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/libexec/", "/usr/sbin/", "/bin/"}) {
    if (ProgramExists(std::string(folder) + name)) return std::string(folder) + name;
  }
  return {};
}

class WaylandDesktop {
 public:
  // `background` as "#rrggbb".  Without `portal` the desktop has no
  // portal on its bus (a test puts a stand-in there).
  explicit WaylandDesktop(const std::string& background = "#ff0000", bool portal = true) {
    for (const char* name : {"dbus-daemon", "sway", "swaybg", "swaymsg", "pipewire", "wireplumber",
                             "xdg-desktop-portal", "xdg-desktop-portal-wlr", "xdg-permission-store", "pw-dump"}) {
      if (FindProgram(name).empty()) {
        m_missing = std::string(name) + " is not installed (scripts/install-deps.sh test)";
        return;
      }
    }
    char folder[] = "/tmp/kestrel-desktop-XXXXXX";
    if (!::mkdtemp(folder)) {
      m_missing = "no temporary folder";
      return;
    }
    m_folder = folder;
    m_run = m_folder + "/run";
    std::filesystem::create_directories(m_run);
    std::filesystem::create_directories(m_folder + "/config/sway");
    std::filesystem::create_directories(m_folder + "/config/xdg-desktop-portal-wlr");
    std::filesystem::create_directories(m_folder + "/services");
    m_asNobody = ::getuid() == 0;
    if (m_asNobody) {
      // sway's socket is made by "nobody"; the folder is only this test's.
      ::chmod(m_folder.c_str(), 0755);
      ::chmod(m_run.c_str(), 0777);
      std::filesystem::permissions(m_folder + "/config", std::filesystem::perms::all);
    } else {
      ::chmod(m_run.c_str(), 0700);
    }
    std::ofstream(m_folder + "/config/sway/config")
        << "output HEADLESS-1 resolution 640x480 bg " << background << " solid_color\n";
    std::ofstream(m_folder + "/config/xdg-desktop-portal-wlr/config")
        << "[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\nmax_fps=30\n";
    std::ofstream(m_folder + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << m_run << "/bus</listen><servicedir>" << m_folder
        << "/services</servicedir><auth>EXTERNAL</auth>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

    m_env.emplace_back("XDG_RUNTIME_DIR", m_run);
    m_env.emplace_back("XDG_CONFIG_HOME", m_folder + "/config");
    m_env.emplace_back("XDG_CURRENT_DESKTOP", "sway");
    m_env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_run + "/bus");
    m_env.emplace_back("WLR_BACKENDS", "headless");
    m_env.emplace_back("WLR_RENDERER", "pixman");
    m_env.emplace_back("WLR_LIBINPUT_NO_DEVICES", "1");
    m_env.emplace_back("HOME", m_folder);
    m_env.emplace_back("PIPEWIRE_RUNTIME_DIR", m_run);

    if (!Spawn({"dbus-daemon", "--nofork", "--config-file=" + m_folder + "/bus.conf"}, false) ||
        !PollUntil([&] { return UnixSocketAccepts(m_run + "/bus"); })) {
      m_missing = "the session bus did not start";
      return;
    }
    if (!Spawn({"sway", "-c", m_folder + "/config/sway/config"}, m_asNobody) ||
        !PollUntil([&] { return !(m_wayland = SwaySocket()).empty(); })) {
      m_missing = "sway did not start on its headless back end" + Logs();
      return;
    }
    m_env.emplace_back("WAYLAND_DISPLAY", m_wayland);
    if (!Spawn({"pipewire"}, false) || !PollUntil([&] { return UnixSocketAccepts(m_run + "/pipewire-0"); })) {
      m_missing = "pipewire did not start" + Logs();
      return;
    }
    m_pipewire = m_pids.back();
    Spawn({"wireplumber"}, false);
    if (!portal) {
      ExportEnvironment();
      m_ready = true;
      return;
    }
    Spawn({"xdg-permission-store"}, false);
    Spawn({"xdg-desktop-portal-wlr", "-l", "INFO"}, false);
    m_portalWlr = m_pids.back();
    // The portal reads its back ends' properties once, when it starts.
    if (!PollUntil([&] { return Owned("org.freedesktop.impl.portal.desktop.wlr"); })) {
      m_missing = "the wlroots portal did not come on the bus" + Logs();
      return;
    }
    Spawn({"xdg-desktop-portal", "-v"}, false);
    // The portal answers for its back end only once it has read the back
    // end's properties: until then it offers no sources.
    if (!PollUntil([&] { return Owned("org.freedesktop.impl.portal.desktop.wlr") &&
                                Owned("org.freedesktop.portal.Desktop") &&
                                Owned("org.freedesktop.impl.portal.PermissionStore") && SourceTypes() != 0; })) {
      m_missing = "the desktop portal did not come on the bus" + Logs();
      return;
    }
    ExportEnvironment();
    m_ready = true;
  }

  ~WaylandDesktop() {
    m_scoped.clear();
    for (auto pid = m_pids.rbegin(); pid != m_pids.rend(); ++pid) Stop(*pid);
    if (!m_folder.empty()) {
      std::error_code error;
      std::filesystem::remove_all(m_folder, error);
    }
  }
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;

  bool Ready() const { return m_ready; }
  std::string PipeWireSocket() const { return m_run + "/pipewire-0"; }
  const std::string& WhyNot() const { return m_missing; }
  const std::string& Wayland() const { return m_wayland; }

  // Runs swaymsg against this sway; true when it succeeded.
  bool SwayMessage(const std::vector<std::string>& words) {
    std::vector<std::string> command = {"swaymsg"};
    for (const std::string& word : words) command.push_back(word);
    const pid_t pid = SpawnOnly(command, false, true);
    if (pid <= 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  bool SetBackground(const std::string& colour) {
    return SwayMessage({"output", "HEADLESS-1", "bg", colour, "solid_color"});
  }

  // Ends PipeWire as a crash would.
  void KillPipeWire() {
    if (m_pipewire > 0) ::kill(m_pipewire, SIGKILL);
  }

  // Whether `name` has an owner on the desktop's bus.
  bool Owned(const std::string& name) const {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(("unix:path=" + m_run + "/bus").c_str(), &error);
    bool owned = false;
    if (bus && dbus_bus_register(bus, &error)) owned = dbus_bus_name_has_owner(bus, name.c_str(), &error);
    dbus_error_free(&error);
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
    return owned;
  }

  // The portal's AvailableSourceTypes; 0 when it does not answer.
  std::uint32_t SourceTypes() const {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(("unix:path=" + m_run + "/bus").c_str(), &error);
    std::uint32_t types = 0;
    if (bus && dbus_bus_register(bus, &error)) {
      DBusMessage* call = dbus_message_new_method_call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.DBus.Properties", "Get");
      const char* interface = "org.freedesktop.portal.ScreenCast";
      const char* property = "AvailableSourceTypes";
      dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
      if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 2000, &error)) {
        DBusMessageIter iter, value;
        if (dbus_message_iter_init(reply, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
          dbus_message_iter_recurse(&iter, &value);
          if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_UINT32) dbus_message_iter_get_basic(&value, &types);
        }
        dbus_message_unref(reply);
      }
      dbus_message_unref(call);
    }
    dbus_error_free(&error);
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
    return types;
  }

  // The number of PipeWire nodes named `name` (pw-dump's view).
  int NodesNamed(const std::string& name) {
    const std::string out = m_folder + "/dump.json";
    const pid_t pid = SpawnOnly({"pw-dump", "-N"}, false, false, out);
    if (pid <= 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream file(out);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string needle = "\"" + name + "\"";
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
  }

  // The end of every program's log, for a desktop that did not come up or
  // a test that failed on it.
  std::string Logs() const {
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream file(entry.path());
      std::vector<std::string> lines;
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      text += "\n--- " + entry.path().filename().string();
      for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) text += "\n" + lines[i];
    }
    return text;
  }

 private:
  // This process talks to the desktop from here on.
  void ExportEnvironment() {
    for (const auto& [name, value] : m_env) {
      if (name == "DBUS_SESSION_BUS_ADDRESS" || name == "WAYLAND_DISPLAY") {
        m_scoped.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
      }
    }
  }

  std::string SwaySocket() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_run, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos && entry.is_socket()) {
        return entry.path().string();
      }
    }
    return {};
  }

  bool Spawn(const std::vector<std::string>& command, bool asNobody) {
    const pid_t pid = SpawnOnly(command, asNobody, false);
    if (pid <= 0) return false;
    m_pids.push_back(pid);
    return true;
  }

  pid_t SpawnOnly(const std::vector<std::string>& command, bool asNobody, bool quiet, const std::string& output = {}) {
    std::vector<std::string> words;
    if (asNobody) {
      for (const char* word : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) words.emplace_back(word);
    }
    for (const std::string& word : command) words.push_back(word);
    // The portal's programs live in /usr/libexec, outside $PATH.
    if (const std::string path = FindProgram(command.front()); !path.empty()) {
      words[asNobody ? 4 : 0] = path;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      bool replaced = false;
      for (const auto& pair : m_env) replaced |= pair.first == name;
      // The test's own sound server and display are not the desktop's.
      if (!replaced && name != "PULSE_SERVER" && name != "PULSE_RUNTIME_PATH" && name != "LD_PRELOAD") {
        environment.push_back(text);
      }
    }
    for (const auto& [name, value] : m_env) environment.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = output.empty() ? m_folder + "/" + command.front() + ".log" : output;
    // A program's log grows; a command's output is its own.
    posix_spawn_file_actions_addopen(&actions, 1, quiet ? "/dev/null" : log.c_str(),
                                     O_WRONLY | O_CREAT | (output.empty() ? O_APPEND : O_TRUNC), 0644);
    posix_spawn_file_actions_addopen(&actions, 2, quiet || !output.empty() ? "/dev/null" : log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: a signal meant for the test does not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed ? 0 : pid;
  }

  static void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!PollUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::seconds(5))) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }

  std::string m_folder;
  std::string m_run;
  std::string m_wayland;
  std::string m_missing;
  bool m_asNobody = false;
  bool m_ready = false;
  pid_t m_pipewire = 0;
  pid_t m_portalWlr = 0;
  std::vector<pid_t> m_pids;
  std::vector<std::pair<std::string, std::string>> m_env;
  std::vector<std::unique_ptr<ScopedEnv>> m_scoped;
};

}  // namespace testdesktop
