#include "KestrelProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "Deadline.h"

extern char** environ;

KestrelProcess::~KestrelProcess() { Stop(); }

bool KestrelProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& overrides, const std::string& logPath) {
  if (m_pid > 0) return false;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    if (overrides.count(std::string(*entry, static_cast<size_t>(equals - *entry)))) continue;
    environment.emplace_back(*entry);
  }
  for (const auto& [name, value] : overrides) {
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawnp(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    m_pid = 0;
    return false;
  }
  m_exitCode.reset();
  return true;
}

bool KestrelProcess::IsRunning() { return m_pid > 0 && !WaitForExit(0); }

std::optional<int> KestrelProcess::WaitForExit(int timeoutMs) {
  if (m_exitCode) return m_exitCode;
  if (m_pid <= 0) return std::nullopt;
  int status = 0;
  pid_t done = 0;
  PollUntil([&] { return (done = ::waitpid(m_pid, &status, WNOHANG)) != 0; }, std::chrono::milliseconds(timeoutMs));
  if (done != m_pid) return std::nullopt;
  m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  m_pid = 0;
  return m_exitCode;
}

void KestrelProcess::Stop() {
  if (m_pid <= 0) return;
  const pid_t pid = m_pid;
  ::kill(pid, SIGTERM);
  if (WaitForExit(1000)) return;
  ::kill(pid, SIGKILL);
  WaitForExit(5000);
}

void KestrelProcess::Kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  WaitForExit(5000);
}
