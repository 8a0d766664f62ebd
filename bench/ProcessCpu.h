#pragma once
// The CPU time another process has used so far (user and system), read
// from /proc/PID/stat, for the benchmarks that measure a started program.
// Any thread.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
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

// In nanoseconds, summed over the threads it has now (the scheduler's own
// count in /proc/PID/task/TID/schedstat); -1 when the kernel does not keep
// it.  A thread that has ended is no longer counted.
inline long long ProcessRunNanoseconds(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return -1;
  long long total = 0;
  bool any = false;
  for (const auto& task : tasks) {
    std::ifstream in(task.path() / "schedstat");
    long long ran = 0;
    if (!(in >> ran)) continue;
    total += ran;
    any = true;
  }
  return any ? total : -1;
}

// In seconds; 0 when the process cannot be read.  The scheduler's count
// where the kernel keeps it: clock ticks (10 ms here) are as coarse as the
// differences a ten-second run of a light load has to show.
inline double ProcessCpuSeconds(pid_t pid) {
  if (const long long ran = ProcessRunNanoseconds(pid); ran >= 0) return static_cast<double>(ran) / 1e9;
  const long long ticks = ProcessCpuTicks(pid);
  return ticks < 0 ? 0.0 : static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench
