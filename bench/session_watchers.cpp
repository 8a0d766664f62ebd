// The watchers of the light that follows the session, left alone: logind's
// (python3-dbusmock on a private system bus, with a session), the screen
// savers' (a private session bus) and the idle alarm (XSync on Xvfb, one
// minute).  Figure:
//   wake-ups per second of the watchers' threads while nothing happens
//                                                    goal 0
// A wake-up is a context switch of a thread other than this program's main
// one (which only sleeps through the measurement), counted by the kernel in
// /proc/self/task/*/status.  Without $DISPLAY the benchmark starts its own
// Xvfb; without python3-dbusmock logind's watcher is left out (and said so).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "IdleThreads.h"
#include "PrivateXServer.h"
#include "platform/IdleWatcher.h"
#include "platform/SessionWatcher.h"

namespace {

constexpr int kSeconds = 10;

class QuietListener final : public platform::SessionListener, public platform::IdleListener {
 public:
  void OnPrepareForSleep(bool) override {}
  void OnPrepareForShutdown(bool) override {}
  void OnLockedHint(bool) override {}
  void OnScreenSaverActive(bool) override {}
  void OnIdle(bool) override {}
};

}  // namespace

int main() {
  PrivateXServer server;
  if (!std::getenv("DISPLAY") && !server.Start()) {
    std::fprintf(stderr, "bench_session_watchers: no X display and Xvfb did not start\n");
    return 1;
  }
  int systemPid = 0;
  int sessionPid = 0;
  const std::string system = bench::StartBus(systemPid);
  const std::string session = bench::StartBus(sessionPid);
  if (system.empty() || session.empty()) {
    std::fprintf(stderr, "bench_session_watchers: dbus-daemon did not start\n");
    return 1;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", system.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), 1);
  setenv("XDG_SESSION_ID", "c1", 1);
  const std::string mock =
      "/usr/bin/python3 -m dbusmock --system --template logind >/dev/null 2>&1 & echo $!";
  int mockPid = 0;
  if (FILE* started = popen(mock.c_str(), "r")) {
    char text[32] = {};
    if (std::fgets(text, sizeof text, started)) mockPid = std::atoi(text);
    pclose(started);
  }
  const std::string call = "DBUS_SYSTEM_BUS_ADDRESS='" + system +
                           "' gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 "
                           "--method org.freedesktop.DBus.Mock.AddSession \"'c1'\" \"'seat0'\" 'uint32 1000' "
                           "\"'user'\" true >/dev/null 2>&1";
  bool logind = false;
  for (int i = 0; i < 100 && !logind; ++i) {
    logind = std::system(call.c_str()) == 0;
    if (!logind) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  QuietListener listener;
  auto watcher = platform::StartSessionWatcher(listener);
  auto idle = platform::StartIdleWatcher(listener);
  idle->SetTimeout(std::chrono::minutes(1));
  // Their start-up calls settle first.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long long before = bench::OtherThreadSwitches();
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const long long after = bench::OtherThreadSwitches();
  std::printf("watchers: logind %s, screen savers on, idle alarm %s\n",
              watcher->HasSessionManager() ? "on" : "off (no python3-dbusmock)", idle->Available() ? "on" : "off");
  std::printf("session watchers idle: %.2f wake-ups/s over %d s (goal 0)\n",
              static_cast<double>(after - before) / kSeconds, kSeconds);
  watcher.reset();
  idle.reset();
  if (mockPid > 0) kill(mockPid, SIGTERM);
  kill(systemPid, SIGTERM);
  kill(sessionPid, SIGTERM);
  return 0;
}
