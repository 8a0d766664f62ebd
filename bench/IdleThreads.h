#pragma once
// What the benchmarks of idle watchers share: a bus daemon of their own and
// the count of wake-ups of every thread but the main one (which only sleeps
// through a measurement), as the kernel counts context switches in
// /proc/self/task/*/status.  Main thread.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline long long OtherThreadSwitches() {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(getpid())) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::atoll(line.substr(line.find(':') + 1).c_str());
      }
    }
  }
  return total;
}

// A bus daemon of the benchmark's own; its address (empty when it did not
// start), and its process id.
inline std::string StartBus(int& pid) {
  FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  if (!daemon) return {};
  char address[512] = {};
  char pidText[32] = {};
  const bool read = std::fgets(address, sizeof address, daemon) && std::fgets(pidText, sizeof pidText, daemon);
  pclose(daemon);
  if (!read) return {};
  pid = std::atoi(pidText);
  std::string text = address;
  text.erase(text.find_last_not_of("\r\n") + 1);
  return text;
}

}  // namespace bench
