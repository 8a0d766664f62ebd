#include "AccessibilityDesktop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Deadline.h"

namespace {
constexpr char kLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kPython[] = "/usr/bin/python3";
const std::string kClient = std::string(KESTREL_SOURCE_DIR) + "/tests/acceptance/accessibility/atspi_client.py";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}
}  // namespace

AccessibilityDesktop::~AccessibilityDesktop() {
  m_listener.Stop();
  m_launcher.Stop();
  if (m_sessionPid > 0) kill(m_sessionPid, SIGTERM);
}

std::string AccessibilityDesktop::Missing() {
  std::string missing;
  if (access(kLauncher, X_OK) != 0) missing += "the accessibility bus launcher (Debian package at-spi2-core)";
  if (std::system("/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1") != 0) {
    if (!missing.empty()) missing += " and ";
    missing += "the pyatspi client (Debian package python3-pyatspi)";
  }
  return missing;
}

bool AccessibilityDesktop::Start(const std::string& folder) {
  m_folder = folder;
  std::filesystem::create_directories(folder);
  FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  if (!daemon) return false;
  char address[512] = {};
  char pid[32] = {};
  const bool read = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
  pclose(daemon);
  if (!read) return false;
  m_sessionAddress = address;
  m_sessionAddress.erase(m_sessionAddress.find_last_not_of("\r\n") + 1);
  m_sessionPid = std::atoi(pid);
  if (!m_launcher.Start(kLauncher, {"--launch-immediately"}, Environment(), folder + "/launcher.log")) return false;
  // The launcher is up once it answers for the accessibility bus.
  return PollUntil([this] {
    const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + m_sessionAddress +
                                "' busctl --user call org.a11y.Bus /org/a11y/bus org.a11y.Bus GetAddress "
                                ">/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }, std::chrono::milliseconds(kWaitMs), std::chrono::milliseconds(100));
}

bool AccessibilityDesktop::SetEnabled(bool on) {
  const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + m_sessionAddress +
                              "' busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b " +
                              (on ? "true" : "false") + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::map<std::string, std::string> AccessibilityDesktop::Environment() const {
  return {{"DBUS_SESSION_BUS_ADDRESS", m_sessionAddress}, {"AT_SPI_BUS_ADDRESS", ""}};
}

AccessibilityDesktop::ClientResult AccessibilityDesktop::Client(const std::string& application,
                                                                const std::vector<std::string>& arguments,
                                                                int timeoutMs) const {
  ClientResult result;
  const std::string log = m_folder + "/client.out";
  std::filesystem::remove(log);
  KestrelProcess client;
  std::vector<std::string> all = {kClient, application};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::map<std::string, std::string> environment = Environment();
  // The client prints the program's Turkish names whatever the locale.
  environment["LANG"] = "C.UTF-8";
  environment["PYTHONIOENCODING"] = "utf-8";
  if (!client.Start(kPython, all, environment, log)) return result;
  result.exitCode = client.WaitForExit(timeoutMs).value_or(-1);
  result.output = ReadFile(log);
  return result;
}

bool AccessibilityDesktop::StartListening(const std::string& application, const std::vector<std::string>& events,
                                          int seconds) {
  std::vector<std::string> all = {kClient, application, "listen", std::to_string(seconds)};
  all.insert(all.end(), events.begin(), events.end());
  std::map<std::string, std::string> environment = Environment();
  environment["LANG"] = "C.UTF-8";
  environment["PYTHONIOENCODING"] = "utf-8";
  std::filesystem::remove(m_folder + "/listener.out");
  if (!m_listener.Start(kPython, all, environment, m_folder + "/listener.out")) return false;
  // It listens once it says so.
  return PollUntil([this] { return Heard().find("ready") != std::string::npos; });
}

std::string AccessibilityDesktop::Heard() const { return ReadFile(m_folder + "/listener.out"); }

bool AccessibilityDesktop::WaitListenerDone(int timeoutMs) { return m_listener.WaitForExit(timeoutMs).has_value(); }
