// The program as a user starts it: the built kestrel against the virtual
// keyboard (wired mode connected) in a fresh home.  Figures:
//   start to first painted frame   goal <= 250 ms (the first start ever,
//                                  which creates the database, on its own)
//   resident memory when idle      goal <= 40 MB (keyboard found, custom key page)
//   CPU when idle                  goal <= 0.5 % of one core (custom key page)
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <fcntl.h>
#include <poll.h>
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
#include "ProgramHome.h"
#include "toolkit/controls/MPicture.h"

namespace {

constexpr double kFirstFrameGoalMs = 250;
constexpr double kMemoryGoalMb = 40;
constexpr double kCpuGoalPercent = 0.5;
constexpr int kRuns = 5;
constexpr int kIdleSeconds = 5;

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = 0;
  int errorPipe = -1;
};

std::string Bin() { return KESTREL_RUNTIME_DIR; }

// `fresh`: a home without settings (the first start ever, which creates the
// database); otherwise the home of the previous run.
Child StartKestrel(const std::string& home, bool fresh) {
  bench::PrepareProgramHome(home, fresh, "modes=0\n");
  setenv("KESTREL_TRACE_STARTUP", "1", 1);
  setenv("LD_PRELOAD", (Bin() + "/libkestrel-virtual-keyboard.so").c_str(), 1);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = Bin() + "/kestrel";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  Child child;
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) child.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("LD_PRELOAD");
  close(fds[1]);
  child.errorPipe = fds[0];
  return child;
}

// Waits for the program's first-frame line; the time it took, or -1.
double WaitForFirstFrame(const Child& child, Clock::time_point start) {
  std::string text;
  char buffer[256];
  while (Clock::now() - start < std::chrono::seconds(10)) {
    pollfd pfd{child.errorPipe, POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    const ssize_t n = read(child.errorPipe, buffer, sizeof buffer);
    if (n <= 0) return -1;
    text.append(buffer, static_cast<size_t>(n));
    if (text.find("first frame shown") != std::string::npos) {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  return -1;
}

void Stop(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  int status;
  waitpid(child.pid, &status, 0);
  close(child.errorPipe);
  child.pid = 0;
}

double ResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

void Report(const char* what, double value, const char* unit, double goal) {
  std::printf("%-40s %9.2f %s   goal %.1f %s   ratio %.2f (%s)\n", what, value, unit, goal, unit, value / goal,
              value <= goal ? "within goal" : "over goal");
}

}  // namespace

int main() {
  PrivateXServer server;
  if (!std::getenv("DISPLAY") && !server.Start()) {
    std::fprintf(stderr, "bench_main_window: no X display and Xvfb did not start\n");
    return 1;
  }
  const std::string home = (std::filesystem::temp_directory_path() / "kestrel-bench-main-window").string();
  std::vector<double> firstFrames;
  double firstStart = -1;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    Child child = StartKestrel(home, run == 0);
    if (child.pid <= 0) return 1;
    const double ms = WaitForFirstFrame(child, start);
    if (run == 0) {
      firstStart = ms;
    } else if (ms > 0) {
      firstFrames.push_back(ms);
    }
    if (run + 1 < kRuns) Stop(child);
    if (run + 1 < kRuns) continue;

    // The last run stays: the keyboard is found, the custom key page shows,
    // then nothing happens.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long long before = bench::ProcessCpuTicks(child.pid);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const long long after = bench::ProcessCpuTicks(child.pid);
    // Memory is read once the window has been idle long enough to let its
    // background picture's pixels go, as a window left alone does.
    std::this_thread::sleep_for(std::chrono::milliseconds(MPicture::kReleaseAfterMs + 1000) -
                                std::chrono::seconds(2 + kIdleSeconds));
    const double rss = ResidentMb(child.pid);
    const double cpu = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                       kIdleSeconds;
    Stop(child);
    if (firstFrames.empty()) {
      std::fprintf(stderr, "bench_main_window: the program showed no frame\n");
      return 1;
    }
    std::sort(firstFrames.begin(), firstFrames.end());
    Report("first start ever to first frame", firstStart, "ms", kFirstFrameGoalMs);
    Report("start to first painted frame (median)", firstFrames[firstFrames.size() / 2], "ms", kFirstFrameGoalMs);
    Report("resident memory, idle with keyboard", rss, "MB", kMemoryGoalMb);
    Report("CPU while idle on the custom key page", cpu, "%", kCpuGoalPercent);
  }
  std::filesystem::remove_all(home);
  return 0;
}
