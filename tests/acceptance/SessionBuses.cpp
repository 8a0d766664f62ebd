#include "SessionBuses.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Deadline.h"

namespace {

constexpr char kPython[] = "/usr/bin/python3";
constexpr char kGdbus[] = "/usr/bin/gdbus";
constexpr char kMockTemplate[] = KESTREL_SOURCE_DIR "/tests/common/dbusmock/logind_delays.py";

}  // namespace

SessionBuses::~SessionBuses() {
  m_mock.Stop();
  if (m_systemPid > 0) kill(m_systemPid, SIGTERM);
  if (m_sessionPid > 0) kill(m_sessionPid, SIGTERM);
}

bool SessionBuses::HaveMock() {
  return std::system("/usr/bin/python3 -c 'import dbusmock' >/dev/null 2>&1") == 0;
}

bool SessionBuses::StartDaemon(std::string& address, int& pid) {
  FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  if (!daemon) return false;
  char addressText[512] = {};
  char pidText[32] = {};
  const bool read = std::fgets(addressText, sizeof addressText, daemon) && std::fgets(pidText, sizeof pidText, daemon);
  pclose(daemon);
  if (!read) return false;
  address = addressText;
  address.erase(address.find_last_not_of("\r\n") + 1);
  pid = std::atoi(pidText);
  return true;
}

bool SessionBuses::Start(const std::string& folder) {
  m_folder = folder;
  if (!StartDaemon(m_systemAddress, m_systemPid) || !StartDaemon(m_sessionAddress, m_sessionPid)) return false;
  if (!m_mock.Start(kPython, {"-m", "dbusmock", "--system", "--template", kMockTemplate},
                    {{"DBUS_SYSTEM_BUS_ADDRESS", m_systemAddress},
                     {"KESTREL_TEST_INHIBIT_LOG", m_folder + "/inhibit.log"}},
                    m_folder + "/logind-mock.log")) {
    return false;
  }
  // The mock is up once it answers; then the session is added.
  const bool up = PollUntil([this] {
    return Gdbus({"call", "--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1", "--method",
                  "org.freedesktop.login1.Manager.CanSuspend"},
                 true);
  });
  return up && Gdbus({"call", "--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1",
                      "--method", "org.freedesktop.DBus.Mock.AddSession", std::string("'") + kSessionId + "'", "'seat0'",
                      "uint32 1000", "'user'", "true"},
                     true);
}

std::map<std::string, std::string> SessionBuses::Environment() const {
  return {{"DBUS_SYSTEM_BUS_ADDRESS", m_systemAddress},
          {"DBUS_SESSION_BUS_ADDRESS", m_sessionAddress},
          {"XDG_SESSION_ID", kSessionId}};
}

bool SessionBuses::Gdbus(const std::vector<std::string>& arguments, bool system) {
  std::vector<std::string> command = {arguments.front(), system ? "--system" : "--session"};
  command.insert(command.end(), arguments.begin() + 1, arguments.end());
  KestrelProcess client;
  const std::map<std::string, std::string> environment = {
      {"DBUS_SYSTEM_BUS_ADDRESS", m_systemAddress}, {"DBUS_SESSION_BUS_ADDRESS", m_sessionAddress}};
  if (!client.Start(kGdbus, command, environment, m_folder + "/gdbus.log")) return false;
  const auto code = client.WaitForExit(kWaitMs);
  return code && *code == 0;
}

bool SessionBuses::PrepareForSleep(bool starting) {
  return Gdbus({"call", "--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1", "--method",
                "org.freedesktop.DBus.Mock.EmitSignal", "'org.freedesktop.login1.Manager'", "'PrepareForSleep'", "'b'",
                starting ? "[<true>]" : "[<false>]"},
               true);
}

bool SessionBuses::PrepareForShutdown(bool starting) {
  return Gdbus({"call", "--dest", "org.freedesktop.login1", "--object-path", "/org/freedesktop/login1", "--method",
                "org.freedesktop.DBus.Mock.EmitSignal", "'org.freedesktop.login1.Manager'", "'PrepareForShutdown'", "'b'",
                starting ? "[<true>]" : "[<false>]"},
               true);
}

bool SessionBuses::SetLockedHint(bool locked) {
  return Gdbus({"call", "--dest", "org.freedesktop.login1", "--object-path",
                std::string("/org/freedesktop/login1/session/") + kSessionId, "--method",
                "org.freedesktop.login1.Session.SetLockedHint", locked ? "true" : "false"},
               true);
}

bool SessionBuses::ScreenSaverActive(bool active) {
  return Gdbus({"emit", "--object-path", "/org/freedesktop/ScreenSaver", "--signal",
                "org.freedesktop.ScreenSaver.ActiveChanged", active ? "true" : "false"},
               false);
}

std::vector<SessionBuses::DelayEvent> SessionBuses::DelayEvents() const {
  std::vector<DelayEvent> events;
  std::ifstream log(m_folder + "/inhibit.log");
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream words(line);
    DelayEvent event;
    if (words >> event.nanoseconds >> event.event >> event.what) events.push_back(event);
  }
  return events;
}

int SessionBuses::Count(const std::string& event, const std::string& what) const {
  int count = 0;
  for (const DelayEvent& delay : DelayEvents()) {
    if (delay.event == event && delay.what == what) ++count;
  }
  return count;
}
