#pragma once
// An X server of the test program's own (Xvfb on a display number it picks
// itself with -displayfd), for tests that change what the whole display
// shares (a keyboard grab, the keyboard layout) or read the whole screen.
// Done on the test run's display, either would disturb the tests running
// beside them, and their windows would show in the picture.  Start() sets
// $DISPLAY, so it must run before anything opens the display; Launch()
// leaves it alone.  The server stops (and is reaped) with the object.
// -noreset keeps a layout set by setxkbmap after that program disconnects,
// and the screen's contents after the last client leaves.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.  Starts the server and makes it
  // this process's display.
  bool Start(const std::string& screen = "1280x800x24") {
    if (!Launch(screen)) return false;
    setenv("DISPLAY", m_name.c_str(), 1);
    return true;
  }

  // Starts the server and leaves $DISPLAY alone: for tests that only look at
  // this server's screen through Name() while their windows stay on the
  // test run's display.  `extra` goes on Xvfb's command line (for instance
  // -auth with a file of no cookies, for a server that refuses every client).
  bool Launch(const std::string& screen, const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      m_pid = 0;
      close(fds[0]);
      return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) return false;
    m_name = ":" + number;
    return true;
  }

  ~PrivateDisplay() { Stop(); }

  // Ends the server and waits for it; Name() then names a display that no
  // server answers.
  void Stop() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
      m_pid = 0;
    }
  }

  const std::string& Name() const { return m_name; }

  // setxkbmap on this server; true when it succeeded.
  bool SetLayout(const std::string& layout) const {
    const std::string command = "setxkbmap -display " + m_name + " " + layout + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

 private:
  pid_t m_pid = 0;
  std::string m_name;
};
