#pragma once
// The real kestrel program as a process of its own, started the way a user's
// desktop starts it but with a home, a language and a keyboard chosen by the
// test: the virtual keyboard is preloaded in hidapi's place and device
// arrival comes from polling.  The process is ended (and reaped) with the
// object if it still runs.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class KestrelProcess {
 public:
  KestrelProcess() = default;
  ~KestrelProcess();
  KestrelProcess(const KestrelProcess&) = delete;
  KestrelProcess& operator=(const KestrelProcess&) = delete;

  // Starts `program` (a path, or a name looked up in $PATH) with the test's environment plus `overrides` (an empty
  // value removes the variable); standard output and error go to `logPath`.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& overrides, const std::string& logPath);

  bool IsRunning();
  // The exit code once the process ended within `timeoutMs` (128 + signal
  // when a signal ended it); nothing while it still runs.
  std::optional<int> WaitForExit(int timeoutMs);
  // SIGTERM, then SIGKILL when it has not gone within a second.
  void Stop();
  // SIGKILL at once, as a crash ends a process: nothing of it runs after.
  void Kill();

 private:
  pid_t m_pid = 0;
  std::optional<int> m_exitCode;
};
