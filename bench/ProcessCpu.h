#pragma once
// The CPU time another process has used so far (user and system), read
// from /proc/PID/stat, for the benchmarks that measure a started program.
// Any thread.
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

// In clock ticks; -1 when the process cannot be read.
inline long long ProcessCpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces and ')': the fields start after the
  // last ')'.  utime is field 14, stime field 15.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 > text.size()) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) return utime + std::stoll(field);
  }
  return -1;
}

// In seconds; 0 when the process cannot be read.
inline double ProcessCpuSeconds(pid_t pid) {
  const long long ticks = ProcessCpuTicks(pid);
  return ticks < 0 ? 0.0 : static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench
