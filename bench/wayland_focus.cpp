// The Wayland focus watcher on a private headless sway with two test
// windows: how long from a focus change asked of sway (over its command
// socket, no process started) until the watcher's callback names the window,
// p50 and p95 over many changes; and how often the watcher's thread wakes,
// and the CPU it takes, while nothing changes.  Goals: p95 well inside the
// 150 ms in which the keyboard should follow the focus, and no wake-up at
// all while idle (the thread sleeps in poll() without a timeout).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessSway.h"
#include "platform/linux/WlrFocusWatcher.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChanges = 200;
constexpr auto kIdleTime = std::chrono::seconds(5);
constexpr double kLatencyGoalMs = 150.0;

struct ThreadCounters {
  long wakeUps = 0;  // voluntary and involuntary context switches
  double cpuSeconds = 0;
};

// The watcher's thread, found by the name it gives itself.
std::string WatcherTask() {
  std::string found;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return found;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "wlr-focus") found = entry->d_name;
  }
  closedir(tasks);
  return found;
}

ThreadCounters ReadCounters(const std::string& task) {
  ThreadCounters counters;
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  while (std::getline(status, line)) {
    long value = 0;
    if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &value) == 1) counters.wakeUps += value;
    if (std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &value) == 1) counters.wakeUps += value;
  }
  // Fields 14 and 15 of stat, after the name in parentheses.
  std::ifstream statFile("/proc/self/task/" + task + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  counters.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return counters;
}

// Whether the thread sleeps now (state S: waiting in poll()).
bool Sleeping(const std::string& task) {
  std::ifstream statFile("/proc/self/task/" + task + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[index];
}

}  // namespace

int main() {
  wayland_test::HeadlessSway sway;
  if (!sway.Start()) {
    std::printf("headless sway cannot start here: %s\n", sway.Error().c_str());
    return 1;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::wstring inFront;
  Clock::time_point reportedAt;
  auto watcher = platform::WlrFocusWatcher::Start(
      [&](const platform::FocusChange& change) {
        const auto now = Clock::now();
        {
          std::scoped_lock lock(mutex);
          inFront = change.applicationId;
          reportedAt = now;
        }
        changed.notify_all();
      },
      {}, sway.WaylandSocket());
  if (!watcher->WaitUntilStarted(std::chrono::seconds(10)) || !watcher->Available()) {
    std::printf("the watcher did not start: %s\n", watcher->Reason().c_str());
    return 1;
  }
  const std::vector<std::wstring> ids = {L"kestrel.bench.alpha", L"kestrel.bench.beta"};
  sway.OpenWindow("kestrel.bench.alpha");
  sway.OpenWindow("kestrel.bench.beta");
  if (!PollUntil([&] { return watcher->OpenApplications() == ids; }, std::chrono::seconds(10))) {
    std::printf("the test windows did not appear\n%s\n", sway.Log().c_str());
    return 1;
  }
  const std::string task = WatcherTask();

  std::vector<double> latencies;
  // For scale: the time sway takes to answer the command itself.
  std::vector<double> commandTimes;
  const ThreadCounters beforeChanges = ReadCounters(task);
  for (int i = 0; i < kChanges; ++i) {
    const std::wstring& target = ids[static_cast<size_t>(i) % 2];
    {
      std::scoped_lock lock(mutex);
      if (inFront == target) continue;
    }
    const std::string narrow(target.begin(), target.end());
    const auto askedAt = Clock::now();
    if (!sway.Command("[app_id=\"" + narrow + "\"] focus")) {
      std::printf("sway refused the focus command\n");
      return 1;
    }
    commandTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - askedAt).count());
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return inFront == target; })) {
      std::printf("no report of %s\n", narrow.c_str());
      return 1;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(reportedAt - askedAt).count());
  }
  const ThreadCounters afterChanges = ReadCounters(task);

  // Idle: nothing changes for a while; the thread should not run at all.
  // It goes back to sleep after its last report, which is no idle wake-up.
  PollUntil([&] { return Sleeping(task); }, std::chrono::seconds(10));
  const ThreadCounters idleBefore = ReadCounters(task);
  std::this_thread::sleep_for(kIdleTime);
  const ThreadCounters idleAfter = ReadCounters(task);
  const double idleSeconds = std::chrono::duration<double>(kIdleTime).count();
  const double idleWakeUps = static_cast<double>(idleAfter.wakeUps - idleBefore.wakeUps) / idleSeconds;
  const double idleCpuPercent = 100.0 * (idleAfter.cpuSeconds - idleBefore.cpuSeconds) / idleSeconds;

  const double p50 = Percentile(latencies, 0.50);
  const double p95 = Percentile(latencies, 0.95);
  std::printf("focus changes measured: %zu (sway command to the watcher's callback)\n", latencies.size());
  std::printf("%-44s %8.2f ms\n", "latency p50", p50);
  std::printf("%-44s %8.2f ms   goal <= %.0f ms   (%s)\n", "latency p95", p95, kLatencyGoalMs,
              p95 <= kLatencyGoalMs ? "within goal" : "over goal");
  std::printf("%-44s %8.2f ms\n", "latency max", *std::max_element(latencies.begin(), latencies.end()));
  std::printf("%-44s %8.2f ms\n", "sway's answer to the command, p50", Percentile(commandTimes, 0.50));
  std::printf("%-44s %8.2f\n", "watcher wake-ups per focus change",
              static_cast<double>(afterChanges.wakeUps - beforeChanges.wakeUps) /
                  static_cast<double>(std::max<size_t>(latencies.size(), 1)));
  std::printf("%-44s %8.2f /s   goal <= 0   (%s)\n", "watcher wake-ups while idle", idleWakeUps,
              idleWakeUps == 0 ? "within goal" : "over goal");
  std::printf("%-44s %8.3f %% of one core\n", "watcher CPU while idle", idleCpuPercent);
  return 0;
}
