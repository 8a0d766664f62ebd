#pragma once
// The bus journeys' fixture: a session bus daemon of the journey's own,
// which it ends itself, and the desktop's command-line clients (busctl,
// gdbus) run on it with the program's environment.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AcceptanceTest.h"

class BusJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    // A bus daemon of the journey's own, which it ends itself.
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    ASSERT_NE(daemon, nullptr);
    char address[512] = {};
    char pid[32] = {};
    const bool read = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
    pclose(daemon);
    ASSERT_TRUE(read) << "dbus-daemon did not start";
    m_busAddress = address;
    m_busAddress.erase(m_busAddress.find_last_not_of("\r\n") + 1);
    m_busPid = std::atoi(pid);
    m_extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = m_busAddress;
  }

  void TearDown() override {
    m_monitor.Stop();
    AcceptanceTest::TearDown();
    if (m_busPid > 0) kill(m_busPid, SIGTERM);
  }

  // Runs a bus client (busctl, gdbus) on the journey's bus; its output and
  // error output together.
  std::string Client(const std::vector<std::string>& command, int* exitCode = nullptr) {
    const std::string log = Path("logs/client.out");
    std::filesystem::remove(log);
    KestrelProcess client;
    const std::vector<std::string> arguments(command.begin() + 1, command.end());
    // A client prints what it is told in its locale's character set: the
    // program's (tr_TR, which may not be installed here) would fall back to
    // ASCII and print the Turkish letters as '?'.
    std::map<std::string, std::string> environment = ProgramEnvironment();
    environment["LANG"] = "C.UTF-8";
    environment.erase("LC_ALL");
    if (!client.Start(command.front(), arguments, environment, log)) return {};
    const auto code = client.WaitForExit(kWaitMs);
    if (exitCode) *exitCode = code.value_or(-1);
    std::ifstream file(log);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  std::string Gdbus(const std::string& method, const std::vector<std::string>& arguments, int* exitCode = nullptr) {
    std::vector<std::string> command = {"/usr/bin/gdbus", "call", "--session", "--dest", "org.kestrel.Kestrel",
                                        "--object-path", "/org/kestrel/Kestrel", "--method", method};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Client(command, exitCode);
  }

  std::string Busctl(const std::vector<std::string>& arguments, int* exitCode = nullptr) {
    std::vector<std::string> command = {"/usr/bin/busctl", "--user"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Client(command, exitCode);
  }

  // Starts the program and waits until it owns its name on the bus.
  bool StartOnBus() {
    if (!StartProgram()) return false;
    // Asked of the bus itself: busctl's status of a name also wants the
    // owner's credentials from systemd, which a machine without it (a
    // container, a chroot) cannot give.
    return WaitUntil(
        [this] {
          int code = -1;
          const std::string owned = Busctl({"call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner", "s", "org.kestrel.Kestrel"},
                                           &code);
          return code == 0 && owned.find("b true") != std::string::npos;
        },
        kWaitMs);
  }

  nlohmann::json StoredKeys() {
    const auto keys = nlohmann::json::parse(RunCtl({"keys", "show", "--json"}), nullptr, false);
    return keys.is_object() && keys.contains("keys") ? keys["keys"] : nlohmann::json();
  }
  // Until the window says the keyboard is there (or gone), as a client
  // reads it.
  bool WaitUntilConnected(bool connected) {
    const std::string wanted = connected ? "b true" : "b false";
    return WaitUntil(
        [&] {
          return Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keyboard1",
                         "Connected"})
                     .find(wanted) != std::string::npos;
        },
        kDetectionMs + kWaitMs);
  }

  nlohmann::json StoredProfiles() { return nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false); }
  nlohmann::json Rules() {
    const auto rules = nlohmann::json::parse(RunCtl({"profile", "rules", "list", "--json"}), nullptr, false);
    return rules.is_object() && rules.contains("rules") ? rules : nlohmann::json{{"rules", nullptr}, {"default", -1}};
  }

  std::string m_busAddress;
  int m_busPid = 0;
  KestrelProcess m_monitor;
};
