#pragma once
// A private sway for tests and benchmarks: headless, drawn in software, no
// input devices, in a runtime folder of its own, so nothing reaches the
// user's session.  Sway refuses to run as root (it wants to drop the
// privileges it cannot get back), so under root it runs as the user
// "nobody" and the folder is given to that user.  Also the test windows
// (kestrel-wayland-test-window) and other clients on that sway, and its
// command socket.
// Thread-safety: an object belongs to the thread that made it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Deadline.h"
#include "TempFolder.h"

extern char** environ;

namespace wayland_test {

// The uid and gid of "nobody" on Debian.
constexpr uid_t kUnprivilegedId = 65534;

// A child process, killed and reaped when the holder goes (process 1 here
// does not reap orphans).
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept : m_pid(std::exchange(other.m_pid, 0)) {}
  ~Child() { Stop(SIGKILL); }

  // `outputPath`: where stdout and stderr go ("" keeps the test's).
  bool Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::string& outputPath = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    const int failed = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) m_pid = 0;
    return failed == 0;
  }

  pid_t Pid() const { return m_pid; }

  // Whether the process has ended (reaping it if so).
  bool Ended() {
    if (m_pid <= 0) return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = 0;
      return true;
    }
    return false;
  }

  // Waits for the process to end; its wait status, or -1.
  int Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    const pid_t waited = waitpid(m_pid, &status, 0);
    m_pid = 0;
    return waited > 0 ? status : -1;
  }

  void Stop(int signal) {
    if (m_pid <= 0) return;
    kill(m_pid, signal);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
};

// The process's environment without the named variables, plus `extra`.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra,
                                                const std::vector<std::string>& without) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool dropped = false;
    for (const std::string& name : without) {
      if (text.compare(0, name.size() + 1, name + "=") == 0) dropped = true;
    }
    for (const std::string& added : extra) {
      const std::string name = added.substr(0, added.find('='));
      if (text.compare(0, name.size() + 1, name + "=") == 0) dropped = true;
    }
    if (!dropped) result.push_back(text);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

class HeadlessSway {
 public:
  HeadlessSway() : m_folder("kestrel-sway") {}
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;
  ~HeadlessSway() {
    if (m_ipc >= 0) ::close(m_ipc);
    m_windows.clear();
    m_sway.Stop(SIGTERM);
  }

  // Starts sway and waits (up to `timeout`) for its Wayland and command
  // sockets.  On failure Error() says why, with the end of sway's output.
  bool Start(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    if (!m_folder.IsValid()) return Fail("no temporary folder");
    // No Xwayland (the tests need none, and Debian's sway does not depend
    // on it); one output so that windows are mapped and get the focus.
    m_folder.Write("config", "xwayland disable\noutput HEADLESS-1 resolution 1024x768\n");
    std::vector<std::string> command;
    if (geteuid() == 0) {
      if (chown(m_folder.Path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return Fail("cannot chown");
      command = {"setpriv", "--reuid=" + std::to_string(kUnprivilegedId),
                 "--regid=" + std::to_string(kUnprivilegedId), "--clear-groups"};
    }
    command.insert(command.end(), {"sway", "-c", m_folder.Path("config")});
    const std::vector<std::string> environment = EnvironmentWith(
        {"XDG_RUNTIME_DIR=" + m_folder.Path(), "HOME=" + m_folder.Path(), "WLR_BACKENDS=headless",
         "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
        {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SWAYSOCK", "I3SOCK"});
    if (!m_sway.Spawn(command, environment, LogPath())) return Fail("cannot start sway");
    const bool ready = PollUntil(
        [this] {
          FindSockets();
          return m_sway.Ended() || (!m_waylandSocket.empty() && !m_commandSocket.empty());
        },
        timeout);
    if (!ready || m_sway.Ended()) return Fail("sway did not come up");
    return true;
  }

  const std::string& Error() const { return m_error; }
  // Absolute path of the Wayland socket, as WAYLAND_DISPLAY takes it.
  const std::string& WaylandSocket() const { return m_waylandSocket; }
  const std::string& CommandSocket() const { return m_commandSocket; }
  // The runtime folder the sockets lie in: a client given the socket's
  // bare name in WAYLAND_DISPLAY finds it through XDG_RUNTIME_DIR here.
  std::string RuntimeFolder() const { return m_folder.Path(); }
  std::string Log() const { return ReadTextFile(LogPath()).value_or(""); }
  pid_t Pid() const { return m_sway.Pid(); }

  // Runs `swaymsg COMMAND` against this sway; true when it succeeded.
  bool Swaymsg(const std::string& command) {
    Child swaymsg;
    if (!swaymsg.Spawn({"swaymsg", "-s", m_commandSocket, command}, EnvironmentWith({}, {}), LogPath())) {
      return false;
    }
    const int status = swaymsg.Wait();
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Sends COMMAND over sway's command socket and reads the reply, without
  // starting a process: for the benchmark, where a process start would
  // swamp what is measured.  True when sway's reply says it succeeded.
  bool Command(const std::string& command) {
    if (m_ipc < 0 && !ConnectCommandSocket()) return false;
    std::string message = "i3-ipc";
    const uint32_t header[2] = {static_cast<uint32_t>(command.size()), 0};  // 0: RUN_COMMAND
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += command;
    if (::send(m_ipc, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
      return false;
    }
    char replyHeader[14];
    if (!ReadAll(replyHeader, sizeof replyHeader)) return false;
    uint32_t length = 0;
    std::memcpy(&length, replyHeader + 6, sizeof length);
    std::string reply(length, '\0');
    if (!ReadAll(reply.data(), length)) return false;
    return reply.find("\"success\": true") != std::string::npos ||
           reply.find("\"success\":true") != std::string::npos;
  }

#ifdef KESTREL_WAYLAND_TEST_WINDOW
  // Opens a test window with this application id; it is given the focus,
  // as sway gives new windows.  The window's number names it for Close.
  std::optional<size_t> OpenWindow(const std::string& appId) {
    Child window;
    if (!window.Spawn({KESTREL_WAYLAND_TEST_WINDOW, appId}, ClientEnvironment(), LogPath())) return std::nullopt;
    m_windows.push_back(std::move(window));
    return m_windows.size() - 1;
  }
#endif

  // Runs a Wayland client program (wtype, say) against this sway and
  // waits for it; true when it succeeded.
  bool RunClient(const std::vector<std::string>& command) {
    Child client;
    if (!client.Spawn(command, ClientEnvironment(), LogPath())) return false;
    const int status = client.Wait();
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Ends a test window's process, which closes its window.
  void CloseWindow(size_t number) { m_windows.at(number).Stop(SIGTERM); }

  // Kills sway at once, as a crash would.
  void Kill() { m_sway.Stop(SIGKILL); }

 private:
  std::string LogPath() const { return m_folder.Path("output.log"); }

  // A client of this sway's: its Wayland display and no other.
  std::vector<std::string> ClientEnvironment() const {
    return EnvironmentWith({"WAYLAND_DISPLAY=" + m_waylandSocket, "XDG_RUNTIME_DIR=" + m_folder.Path()},
                           {"WAYLAND_SOCKET", "DISPLAY"});
  }

  bool Fail(const std::string& why) {
    m_error = why + "\n" + Log();
    return false;
  }

  void FindSockets() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Root(), ignored)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_socket(ignored)) continue;
      if (name.rfind("wayland-", 0) == 0) m_waylandSocket = entry.path().string();
      if (name.rfind("sway-ipc.", 0) == 0) m_commandSocket = entry.path().string();
    }
  }

  bool ConnectCommandSocket() {
    m_ipc = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_ipc < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_commandSocket.c_str(), sizeof address.sun_path - 1);
    if (::connect(m_ipc, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(m_ipc);
      m_ipc = -1;
      return false;
    }
    return true;
  }

  bool ReadAll(char* into, size_t size) {
    size_t done = 0;
    while (done < size) {
      const ssize_t got = ::recv(m_ipc, into + done, size - done, 0);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

  TempFolder m_folder;
  Child m_sway;
  std::vector<Child> m_windows;
  std::string m_waylandSocket;
  std::string m_commandSocket;
  std::string m_error;
  int m_ipc = -1;
};

}  // namespace wayland_test
