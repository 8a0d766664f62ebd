#include "platform/DesktopFileChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/TextConvert.h"
#include "platform/linux/PortalFileChooser.h"

extern char** environ;

namespace platform {

namespace {

std::string FindProgram(const std::string& name, const std::string& searchPath) {
  size_t start = 0;
  while (start <= searchPath.size()) {
    const size_t end = searchPath.find(':', start);
    const std::string folder = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + name;
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

std::string StartPath(const DesktopFileQuestion& question) {
  std::string folder = ToUtf8(question.folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + ToUtf8(question.name);
}

// Runs the chooser, collecting its standard output, while `wait` keeps the
// caller's loop going.  -1 when it could not be started, else its exit code.
int RunChooser(const std::vector<std::string>& command, std::string& output, const std::function<void()>& wait) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return -1;
  }
  for (;;) {
    pollfd entry{pipeEnds[0], POLLIN, 0};
    const int ready = ::poll(&entry, 1, 15);
    if (ready > 0) {
      char buffer[4096];
      const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (got > 0) {
        output.append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (got == 0 || errno != EINTR) break;
    }
    if (wait) wait();
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::string> ChooserCommand(const DesktopFileQuestion& question, const std::string& searchPath) {
  const std::string title = ToUtf8(question.title);
  const std::string pattern = ToUtf8(question.pattern);
  if (std::string zenity = FindProgram("zenity", searchPath); !zenity.empty()) {
    std::vector<std::string> command{zenity, "--file-selection", "--title=" + title,
                                     "--filename=" + StartPath(question),
                                     "--file-filter=" + ToUtf8(question.filterName) + " | " + pattern};
    if (question.save) {
      command.push_back("--save");
      command.push_back("--confirm-overwrite");
    }
    return command;
  }
  if (std::string kdialog = FindProgram("kdialog", searchPath); !kdialog.empty()) {
    // kdialog asks before overwriting on its own.
    return {kdialog, "--title", title, question.save ? "--getsavefilename" : "--getopenfilename", StartPath(question),
            ToUtf8(question.filterName) + " (" + pattern + ")"};
  }
  return {};
}

DesktopChoice AskDesktopForFile(const DesktopFileQuestion& question, std::wstring& path,
                                const std::function<void()>& wait) {
  if (const DesktopChoice portal = AskPortalForFile(question, path, wait); portal != DesktopChoice::Unavailable) {
    return portal;
  }
  const char* searchPath = std::getenv("PATH");
  const std::vector<std::string> command = ChooserCommand(question, searchPath ? searchPath : "");
  if (command.empty()) return DesktopChoice::Unavailable;
  std::string output;
  const int exitCode = RunChooser(command, output, wait);
  if (exitCode < 0) return DesktopChoice::Unavailable;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  if (exitCode != 0 || output.empty()) return DesktopChoice::Cancelled;
  path = FromUtf8(output);
  return DesktopChoice::Chosen;
}

}  // namespace platform
