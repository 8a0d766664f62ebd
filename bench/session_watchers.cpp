// The watchers of the light that follows the session, left alone: logind's
// (python3-dbusmock on a private system bus, with a session), the screen
// savers' (a private session bus) and the idle alarm, one minute: first
// XSync's on Xvfb, then a Wayland compositor's idle notification (a
// private headless sway; left out, and said so, where it cannot start).
// Figures:
//   wake-ups per second of the watchers' threads while nothing happens,
//   with the X11 idle alarm and with the Wayland one    goal 0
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

#include "HeadlessSway.h"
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

// The other threads' wake-ups per second over the measurement, once the
// watchers' start-up calls have settled.
double WakeUpsPerSecond() {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long long before = bench::OtherThreadSwitches();
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const long long after = bench::OtherThreadSwitches();
  return static_cast<double>(after - before) / kSeconds;
}

const char* SourceName(platform::IdleSource source) {
  switch (source) {
    case platform::IdleSource::WaylandExtIdleNotify:
      return "ext_idle_notifier_v1";
    case platform::IdleSource::WaylandKdeIdle:
      return "org_kde_kwin_idle";
    case platform::IdleSource::XSyncIdleTime:
      return "XSync IDLETIME";
    case platform::IdleSource::Unavailable:
      break;
  }
  return "off";
}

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
  // The X session first: no Wayland display, so the X server's alarm.
  unsetenv("WAYLAND_DISPLAY");
  auto idle = platform::StartIdleWatcher(listener);
  idle->SetTimeout(std::chrono::minutes(1));
  const double onX11 = WakeUpsPerSecond();
  std::printf("watchers: logind %s, screen savers on, idle alarm %s\n",
              watcher->HasSessionManager() ? "on" : "off (no python3-dbusmock)", SourceName(idle->Source()));
  // The figure comes last before its goal, where the benchmark summary
  // reads it.
  std::printf("session watchers idle with the X11 idle alarm, over %d s: %.2f wakeups/s (goal 0 wakeups/s)\n",
              kSeconds, onX11);
  idle.reset();

  // Then a Wayland session, whose compositor's alarm is chosen over X's.
  wayland_test::HeadlessSway sway;
  if (sway.Start()) {
    setenv("WAYLAND_DISPLAY", sway.WaylandSocket().c_str(), 1);
    idle = platform::StartIdleWatcher(listener);
    idle->SetTimeout(std::chrono::minutes(1));
    const double onWayland = WakeUpsPerSecond();
    std::printf("watchers on sway: logind %s, screen savers on, idle alarm %s\n",
                watcher->HasSessionManager() ? "on" : "off (no python3-dbusmock)", SourceName(idle->Source()));
    std::printf("session watchers idle with the Wayland idle alarm, over %d s: %.2f wakeups/s (goal 0 wakeups/s)\n",
                kSeconds, onWayland);
  } else {
    std::printf("session watchers idle with the Wayland idle alarm: not measured (headless sway cannot start: %s)\n",
                sway.Error().c_str());
  }
  watcher.reset();
  idle.reset();
  if (mockPid > 0) kill(mockPid, SIGTERM);
  kill(systemPid, SIGTERM);
  kill(sessionPid, SIGTERM);
  return 0;
}
