#pragma once
// A desktop session's buses for the session journeys: a private system bus
// with python3-dbusmock's logind on it (whose delay locks note when they
// are taken and let go, tests/common/dbusmock/logind_delays.py) holding one
// session, and a private session bus where a stand-in screen saver sends
// ActiveChanged.  Both daemons and the mock end with the object.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KestrelProcess.h"

class SessionBuses {
 public:
  // The session id logind knows the program's session by.
  static constexpr char kSessionId[] = "c1";

  SessionBuses() = default;
  ~SessionBuses();
  SessionBuses(const SessionBuses&) = delete;
  SessionBuses& operator=(const SessionBuses&) = delete;

  // Whether python3-dbusmock is there to stand in for logind.
  static bool HaveMock();
  // Starts both buses and the mock with the session; `folder` takes the
  // logs.  False when something did not start.
  bool Start(const std::string& folder);
  // What the program's environment needs to find them.
  std::map<std::string, std::string> Environment() const;

  // logind's signals and the session's lock, as logind sends them.
  bool PrepareForSleep(bool starting);
  bool PrepareForShutdown(bool starting);
  bool SetLockedHint(bool locked);
  // The screen saver's ActiveChanged on the session bus.
  bool ScreenSaverActive(bool active);

  struct DelayEvent {
    int64_t nanoseconds = 0;
    std::string event;  // take, release
    std::string what;   // sleep, shutdown
  };
  std::vector<DelayEvent> DelayEvents() const;
  int Count(const std::string& event, const std::string& what) const;

 private:
  bool Gdbus(const std::vector<std::string>& arguments, bool system);
  static bool StartDaemon(std::string& address, int& pid);

  std::string m_folder;
  std::string m_systemAddress;
  std::string m_sessionAddress;
  int m_systemPid = 0;
  int m_sessionPid = 0;
  KestrelProcess m_mock;
};
