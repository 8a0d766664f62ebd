// What the screen-reader bridge costs the program, with the desktop's
// accessibility off and on (a private session bus with at-spi2-core's bus
// launcher).  Figures:
//   the UI thread's time to start the bridge             goal: no more off than on
//   the time until a client can hear the program (on)
//   wake-ups per second of the bridge's threads while nothing happens
//                                                        goal 0 off, 0 on
// A wake-up is a context switch of a thread other than this program's main
// one (which only sleeps through the measurement), as in session_watchers.
// Without the launcher only the "off" figures are printed (and said so).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "IdleThreads.h"
#include "platform/AccessibilityBridge.h"

namespace {

constexpr int kIdleSeconds = 3;

// A tree with no window: the bridge's cost, not the toolkit's.
class EmptyTree final : public platform::AccessibleTree {
 public:
  std::vector<platform::AccessibleId> TopLevels() override { return {}; }
  bool Describe(platform::AccessibleId, platform::AccessibleDescription&) override { return false; }
  platform::AccessibleId Parent(platform::AccessibleId) override { return 0; }
  std::vector<platform::AccessibleId> Children(platform::AccessibleId) override { return {}; }
  bool ScreenExtents(platform::AccessibleId, platform::Rect&) override { return false; }
  bool GrabFocus(platform::AccessibleId) override { return false; }
  bool DoAction(platform::AccessibleId, int) override { return false; }
  bool SetValue(platform::AccessibleId, double) override { return false; }
  bool SetText(platform::AccessibleId, const std::wstring&) override { return false; }
  bool SelectChild(platform::AccessibleId, int) override { return false; }
  platform::AccessibleId Focused() override { return 0; }
};

bool Busctl(const std::string& arguments) {
  return std::system(("busctl --user " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

double Milliseconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// Starts a bridge; prints its UI-thread start time, the time until it is
// heard (when `expectHeard`) and its idle wake-ups.
void Measure(const char* label, bool expectHeard) {
  EmptyTree tree;
  const auto start = std::chrono::steady_clock::now();
  auto bridge = platform::StartAccessibilityBridge(tree, 0, L"Kestrel bench");
  const auto started = std::chrono::steady_clock::now();
  double heardMs = -1;
  if (bridge && expectHeard) {
    while (!bridge->Connected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (bridge->Connected()) heardMs = Milliseconds(std::chrono::steady_clock::now() - start);
  } else {
    // The watcher has read the status by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const long long before = bench::OtherThreadSwitches();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const long long after = bench::OtherThreadSwitches();
  std::printf("accessibility %-26s start on the UI thread %.3f ms", label, Milliseconds(started - start));
  if (expectHeard) std::printf(", heard after %.1f ms", heardMs);
  std::printf(", idle %.2f wake-ups/s over %d s (goal 0)\n", static_cast<double>(after - before) / kIdleSeconds,
              kIdleSeconds);
  bridge.reset();
}

}  // namespace

int main() {
  unsetenv("AT_SPI_BUS_ADDRESS");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("XDG_RUNTIME_DIR");
  Measure("without a session bus:", false);

  int busPid = 0;
  const std::string address = bench::StartBus(busPid);
  if (address.empty()) {
    std::fprintf(stderr, "bench_accessibility_bridge: dbus-daemon did not start\n");
    return 1;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  Measure("off (no launcher):", false);

  const char* launcher = "/usr/libexec/at-spi-bus-launcher";
  pid_t launcherPid = 0;
  if (access(launcher, X_OK) == 0) {
    launcherPid = fork();
    if (launcherPid == 0) {
      execl(launcher, launcher, "--launch-immediately", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !Busctl("call org.a11y.Bus /org/a11y/bus org.a11y.Bus GetAddress"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Busctl("set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b false");
    Measure("off (launcher, disabled):", false);
    Busctl("set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true");
    Measure("on:", true);
    kill(launcherPid, SIGTERM);
    waitpid(launcherPid, nullptr, 0);
  } else {
    std::printf("accessibility on: not measured (no %s; Debian package at-spi2-core)\n", launcher);
  }
  kill(busPid, SIGTERM);
  return 0;
}
