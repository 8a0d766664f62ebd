// The keyboard following the program in front, as a user meets it: the
// built kestrel against the virtual keyboard (wired mode connected), openbox,
// and two windows of different classes whose rules name different profiles.
// Figures:
//   focus change to the first report on the wire   goal p95 <= 150 ms
//   CPU when idle with rules set, and without      goal: no more with rules
// The time runs from the activation request the test sends (as a task bar
// does) to the first output report the virtual keyboard traces after it.
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PrivateXServer.h"
#include "ProcessCpu.h"
#include "tests/acceptance/DesktopHelpers.h"
#include "tests/focus/TestWindows.h"

namespace {

constexpr double kSwitchGoalMs = 150;
constexpr int kSwitches = 40;
constexpr int kIdleSeconds = 5;

using Clock = std::chrono::steady_clock;

std::string Bin() { return KESTREL_RUNTIME_DIR; }

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void UseHome(const std::string& home) {
  std::filesystem::create_directories(home + "/run");
  std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
  std::ofstream(home + "/keyboard.control") << "modes=0\n";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  setenv("KESTREL_VK_CONTROL", (home + "/keyboard.control").c_str(), 1);
  setenv("KESTREL_VK_TRACE", (home + "/trace").c_str(), 1);
  setenv("KESTREL_VK_STATE", (home + "/state.json").c_str(), 1);
  setenv("KESTREL_DEVICE_MONITOR", "poll", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
}

pid_t Spawn(const std::string& program, std::vector<std::string> args) {
  setenv("LD_PRELOAD", (Bin() + "/libkestrel-virtual-keyboard.so").c_str(), 1);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("LD_PRELOAD");
  return pid;
}

bool Ctl(std::vector<std::string> args) {
  const pid_t pid = Spawn(Bin() + "/kestrelctl", std::move(args));
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

// The time stamps of the output reports traced after `after`.
std::vector<long long> OutputsAfter(const std::string& trace, long long after) {
  std::vector<long long> stamps;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long long stamp = 0;
    std::string kind;
    if (fields >> stamp >> kind && kind == "output" && stamp > after) stamps.push_back(stamp);
  }
  return stamps;
}

// The waits look often: what is measured is the time stamped in the trace,
// and a long pause between looks would only make the run take longer.
constexpr std::chrono::milliseconds kLookPause{2};

// The trace has had no new line for `quietMs`: every write has ended.
bool WaitQuiet(const std::string& trace, int quietMs) {
  std::uintmax_t size = std::filesystem::file_size(trace);
  auto since = Clock::now();
  const auto end = since + std::chrono::seconds(20);
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = std::filesystem::file_size(trace);
    if (now != size) {
      size = now;
      since = Clock::now();
    } else if (Clock::now() - since > std::chrono::milliseconds(quietMs)) {
      return true;
    }
  }
  return false;
}

double IdleCpuPercent(pid_t pid) {
  const long long before = bench::ProcessCpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const long long after = bench::ProcessCpuTicks(pid);
  return 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / kIdleSeconds;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  return values[index];
}

}  // namespace

int main() {
  PrivateXServer server;
  if (!std::getenv("DISPLAY") && !server.Start()) {
    std::fprintf(stderr, "bench_focus_switch: no X display and Xvfb did not start\n");
    return 1;
  }
  ManagedWindows desk({"Alpha", "Beta", "Gamma"});
  if (!desk.Error().empty()) {
    std::fprintf(stderr, "bench_focus_switch: %s\n", desk.Error().c_str());
    return 1;
  }
  TestWindows& windows = desk.Windows();
  const auto alpha = desk[0], beta = desk[1], gamma = desk[2];

  const std::string root = (std::filesystem::temp_directory_path() / "kestrel-bench-focus").string();
  std::vector<double> idle;
  for (const bool withRules : {false, true}) {
    const std::string home = root + (withRules ? "/rules" : "/plain");
    std::filesystem::remove_all(home);
    UseHome(home);
    const std::string trace = home + "/trace";
    // Profile 2 and 3 differ from profile 1 on the A key, so a switch
    // always has a key map to send.
    Ctl({"profiles", "list"});
    for (const auto& [profile, function] : {std::pair{"2", "F7"}, std::pair{"3", "F8"}, std::pair{"1", "F9"}}) {
      Ctl({"profiles", "select", profile});
      Ctl({"keys", "set", "A", function});
    }
    if (withRules) {
      Ctl({"profile", "rules", "add", "2", "Alpha"});
      Ctl({"profile", "rules", "add", "3", "Beta"});
      Ctl({"profile", "rules", "default", "1"});
    }
    windows.Activate(gamma);
    const pid_t kestrel = Spawn(Bin() + "/kestrel", {});
    // Started, the keyboard found and loaded: its writes have ended.
    PollUntil([&] { return std::filesystem::exists(trace) && std::filesystem::file_size(trace) > 0; },
              std::chrono::seconds(20), kLookPause);
    WaitQuiet(trace, 1500);

    if (withRules) {
      std::vector<double> latencies;
      for (int i = 0; i < kSwitches; ++i) {
        const auto target = i % 2 == 0 ? alpha : beta;
        const long long sent = NowNs();
        windows.Activate(target);
        std::vector<long long> outputs;
        if (!PollUntil([&] { return !(outputs = OutputsAfter(trace, sent)).empty(); }, std::chrono::seconds(5),
                       kLookPause)) {
          std::fprintf(stderr, "switch %d: no report within 5 s\n", i);
          continue;
        }
        latencies.push_back(static_cast<double>(outputs.front() - sent) / 1e6);
        WaitQuiet(trace, 300);
      }
      std::printf("focus change to first report on the wire (%zu switches)\n", latencies.size());
      std::printf("  p50 %8.2f ms\n  p95 %8.2f ms   goal %.0f ms   ratio %.2f (%s)\n  max %8.2f ms\n",
                  Percentile(latencies, 0.5), Percentile(latencies, 0.95), kSwitchGoalMs,
                  Percentile(latencies, 0.95) / kSwitchGoalMs,
                  Percentile(latencies, 0.95) <= kSwitchGoalMs ? "within goal" : "over goal",
                  Percentile(latencies, 1.0));
      windows.Activate(gamma);
      WaitQuiet(trace, 1000);
    }
    idle.push_back(IdleCpuPercent(kestrel));
    Stop(kestrel);
  }
  std::printf("CPU when idle without rules   %6.2f %% of one core\n", idle[0]);
  std::printf("CPU when idle with rules set  %6.2f %% of one core   (%s)\n", idle[1],
              idle[1] <= idle[0] + 0.1 ? "no more than without" : "more than without");
  std::filesystem::remove_all(root);
  return 0;
}
