#pragma once
// A desktop with accessibility for the accessibility journeys: a private
// session bus, at-spi2-core's bus launcher on it (which starts the
// accessibility bus and, on demand, the registry) and the switch a desktop
// turns on for a screen reader (org.a11y.Status IsEnabled).  A client that
// nobody here wrote (pyatspi, Debian's python3-pyatspi) reads the program
// through it.  Everything ends with the object.
#include <map>
#include <string>
#include <vector>

#include "KestrelProcess.h"

class AccessibilityDesktop {
 public:
  AccessibilityDesktop() = default;
  ~AccessibilityDesktop();
  AccessibilityDesktop(const AccessibilityDesktop&) = delete;
  AccessibilityDesktop& operator=(const AccessibilityDesktop&) = delete;

  // What is missing to run the journeys (the bus launcher, pyatspi), as a
  // sentence naming the Debian packages; empty when nothing is.
  static std::string Missing();
  // Starts the session bus and the launcher; `folder` takes the logs.
  bool Start(const std::string& folder);
  // Turns accessibility on or off as a desktop's settings do.
  bool SetEnabled(bool on);
  // What a program's environment needs to find the session bus.
  std::map<std::string, std::string> Environment() const;

  struct ClientResult {
    int exitCode = -1;
    std::string output;
  };
  // Runs the pyatspi client (tests/acceptance/accessibility/atspi_client.py)
  // for the application `application`; waits at most `timeoutMs`.
  ClientResult Client(const std::string& application, const std::vector<std::string>& arguments,
                      int timeoutMs = 20000) const;
  // Starts the client's "listen" in the background; Heard reads what it
  // printed so far.
  bool StartListening(const std::string& application, const std::vector<std::string>& events, int seconds);
  std::string Heard() const;
  // Until the listener has ended (its time is up).
  bool WaitListenerDone(int timeoutMs);

 private:
  std::string m_folder;
  std::string m_sessionAddress;
  int m_sessionPid = 0;
  KestrelProcess m_launcher;
  KestrelProcess m_listener;
};
