// The program's session bus service as a client sees it: the built kestrel
// against the virtual keyboard (wired) in a fresh home, on a private
// dbus-daemon.  Figures:
//   Profiles1.List round trip        p50, p95   goal p95 <= 2 ms
//   Properties.Get round trip        p50, p95   goal p95 <= 2 ms
//   direct mode at 60 frames a second for 5 s: frames that reached the
//   keyboard's stream a second (goal >= 58) and the program's CPU (% of
//   one core).
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <dbus/dbus.h>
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
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PrivateXServer.h"
#include "ProcessCpu.h"
#include "ProgramHome.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRoundTripGoalMs = 2.0;
constexpr double kFrameGoal = 58.0;
constexpr int kCalls = 2000;
constexpr int kFrameSeconds = 5;
constexpr char kName[] = "org.kestrel.Kestrel";
constexpr char kPath[] = "/org/kestrel/Kestrel";

std::string Bin() { return KESTREL_RUNTIME_DIR; }

// A private bus daemon; its address, and its pid to end it.
bool StartBus(std::string& address, pid_t& pid) {
  FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  if (!daemon) return false;
  char line[512] = {};
  char number[32] = {};
  const bool read = std::fgets(line, sizeof line, daemon) && std::fgets(number, sizeof number, daemon);
  pclose(daemon);
  if (!read) return false;
  address = line;
  address.erase(address.find_last_not_of("\r\n") + 1);
  pid = std::atoi(number);
  return true;
}

pid_t StartKestrel(const std::string& home) {
  bench::PrepareProgramHome(home, true, "modes=0\nstate=" + home + "/state.json\ntrace=" + home + "/trace\n");
  setenv("LD_PRELOAD", (Bin() + "/libkestrel-virtual-keyboard.so").c_str(), 1);
  const std::string program = Bin() + "/kestrel";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid = 0;
  unsetenv("LD_PRELOAD");
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

// A number of the virtual keyboard's decoded state.
long StateNumber(const std::string& home, const std::string& name) {
  std::ifstream in(home + "/state.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch match;
  if (!std::regex_search(text, match, std::regex("\"" + name + "\"\\s*:\\s*(\\d+)"))) return 0;
  return std::stol(match[1].str());
}

// The times (ns) of the keyboard's stream reports after `from`, from its trace.
std::vector<long long> StreamTimes(const std::string& home, long long from) {
  std::vector<long long> times;
  std::ifstream in(home + "/trace");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long long nanoseconds = 0;
    std::string kind;
    if (fields >> nanoseconds >> kind && kind == "stream" && nanoseconds >= from) times.push_back(nanoseconds);
  }
  return times;
}

long long NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

DBusMessage* Call(DBusConnection* connection, const char* interface, const char* member,
                  const std::function<void(DBusMessage*)>& append = {}) {
  DBusMessage* call = dbus_message_new_method_call(kName, kPath, interface, member);
  if (append) append(call);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 5000, nullptr);
  dbus_message_unref(call);
  return reply;
}

struct Spread {
  double p50 = 0;
  double p95 = 0;
};

// The round trips of `calls` calls of `body`, in milliseconds.
Spread RoundTrips(int calls, const std::function<bool()>& body, int& failed) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    if (!body()) ++failed;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

void Report(const char* what, double value, const char* unit, double goal, bool atMost) {
  const bool within = atMost ? value <= goal : value >= goal;
  std::printf("%-42s %9.3f %s   goal %s %.1f %s   (%s)\n", what, value, unit, atMost ? "<=" : ">=", goal, unit,
              within ? "within goal" : "misses goal");
}

}  // namespace

int main() {
  PrivateXServer xserver;
  if (!getenv("DISPLAY") && !xserver.Start()) {
    std::fprintf(stderr, "bench_bus_calls: no X display and no Xvfb\n");
    return 1;
  }
  std::string address;
  pid_t busPid = 0;
  if (!StartBus(address, busPid)) {
    std::fprintf(stderr, "bench_bus_calls: dbus-daemon did not start\n");
    return 1;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  const std::string home = (std::filesystem::temp_directory_path() / ("kestrel-bench-bus-" + std::to_string(getpid()))).string();
  const pid_t program = StartKestrel(home);
  DBusConnection* connection = dbus_connection_open_private(address.c_str(), nullptr);
  int result = 1;
  if (program > 0 && connection && dbus_bus_register(connection, nullptr)) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!dbus_bus_name_has_owner(connection, kName, nullptr) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The keyboard found (the direct mode needs it), then a warm-up.
    bool connected = false;
    while (!connected && Clock::now() < deadline) {
      const char* interface = "org.kestrel.Keyboard1";
      const char* property = "Connected";
      DBusMessage* reply = Call(connection, "org.freedesktop.DBus.Properties", "Get", [&](DBusMessage* call) {
        dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
      });
      if (reply) {
        DBusMessageIter args;
        DBusMessageIter variant;
        dbus_bool_t flag = FALSE;
        if (dbus_message_iter_init(reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
          dbus_message_iter_recurse(&args, &variant);
          dbus_message_iter_get_basic(&variant, &flag);
        }
        connected = flag != FALSE;
        dbus_message_unref(reply);
      }
      if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!connected) {
      std::fprintf(stderr, "bench_bus_calls: the program did not find the virtual keyboard\n");
    } else {
      int failed = 0;
      const auto list = [&] {
        DBusMessage* reply = Call(connection, "org.kestrel.Profiles1", "List");
        if (reply) dbus_message_unref(reply);
        return reply != nullptr;
      };
      const auto get = [&] {
        const char* interface = "org.kestrel.Profiles1";
        const char* property = "Current";
        DBusMessage* reply = Call(connection, "org.freedesktop.DBus.Properties", "Get", [&](DBusMessage* call) {
          dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
        });
        if (reply) dbus_message_unref(reply);
        return reply != nullptr;
      };
      RoundTrips(100, list, failed);
      // The program's own CPU a call (its threads together), which tells
      // its share of a round trip from the time spent waiting for a core
      // on a busy machine.
      double callCpu = bench::ProcessCpuSeconds(program);
      const Spread listed = RoundTrips(kCalls, list, failed);
      const double listCpuUs = (bench::ProcessCpuSeconds(program) - callCpu) / kCalls * 1e6;
      callCpu = bench::ProcessCpuSeconds(program);
      const Spread got = RoundTrips(kCalls, get, failed);
      const double getCpuUs = (bench::ProcessCpuSeconds(program) - callCpu) / kCalls * 1e6;
      std::printf("%d calls each, %d failed; the program's CPU a call: List %.0f us, Get %.0f us\n", kCalls, failed,
                  listCpuUs, getCpuUs);
      Report("Profiles1.List round trip p50", listed.p50, "ms", kRoundTripGoalMs, true);
      Report("Profiles1.List round trip p95", listed.p95, "ms", kRoundTripGoalMs, true);
      Report("Properties.Get round trip p50", got.p50, "ms", kRoundTripGoalMs, true);
      Report("Properties.Get round trip p95", got.p95, "ms", kRoundTripGoalMs, true);

      // The direct mode: a frame every 1/60 s on the schedule, not after
      // each reply, as a painting program sends them.
      DBusMessage* claimed = Call(connection, "org.kestrel.Lighting1", "Claim");
      if (claimed) dbus_message_unref(claimed);
      std::vector<unsigned char> frame(87 * 3, 0);
      const long streamedBefore = StateNumber(home, "frames_streamed");
      const long long traceFrom = NowNanoseconds();
      const double cpuBefore = bench::ProcessCpuSeconds(program);
      const auto start = Clock::now();
      auto next = start;
      int sent = 0;
      while (Clock::now() - start < std::chrono::seconds(kFrameSeconds)) {
        frame[static_cast<size_t>(sent % 87) * 3] = static_cast<unsigned char>(sent);
        DBusMessage* reply = Call(connection, "org.kestrel.Lighting1", "SetFrame", [&](DBusMessage* call) {
          const unsigned char* bytes = frame.data();
          dbus_message_append_args(call, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE, &bytes, static_cast<int>(frame.size()),
                                   DBUS_TYPE_INVALID);
        });
        if (reply) dbus_message_unref(reply);
        ++sent;
        next += std::chrono::microseconds(1000000 / 60);
        std::this_thread::sleep_until(next);
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      const double cpu = (bench::ProcessCpuSeconds(program) - cpuBefore) / seconds * 100.0;
      // The stream's last frames land a moment after the last call.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const long streamed = StateNumber(home, "frames_streamed") - streamedBefore;
      DBusMessage* released = Call(connection, "org.kestrel.Lighting1", "Release");
      if (released) dbus_message_unref(released);
      std::printf("direct mode: %d frames sent in %.2f s, %ld reached the keyboard's stream\n", sent, seconds, streamed);
      Report("direct mode frames a second at the keyboard", static_cast<double>(streamed) / seconds, "fps", kFrameGoal,
             false);
      // Where a frame's time goes: its eight reports one after the other
      // (the write), and the time from one frame's first report to the
      // next's (the worker's schedule).
      const std::vector<long long> reports = StreamTimes(home, traceFrom);
      std::vector<double> writes;
      std::vector<double> gaps;
      for (size_t first = 0; first + 8 <= reports.size(); first += 8) {
        writes.push_back(static_cast<double>(reports[first + 7] - reports[first]) / 1e6);
        if (first + 8 < reports.size()) gaps.push_back(static_cast<double>(reports[first + 8] - reports[first]) / 1e6);
      }
      std::sort(writes.begin(), writes.end());
      std::sort(gaps.begin(), gaps.end());
      if (!writes.empty() && !gaps.empty()) {
        std::printf("%-42s %9.2f ms p50, %.2f ms p95\n", "a frame's eight reports, first to last", writes[writes.size() / 2],
                    writes[writes.size() * 95 / 100]);
        std::printf("%-42s %9.2f ms p50, %.2f ms p95\n", "one frame's start to the next's", gaps[gaps.size() / 2],
                    gaps[gaps.size() * 95 / 100]);
      }
      std::printf("%-42s %9.2f %% of one core\n", "program CPU in direct mode", cpu);
      result = 0;
    }
  } else {
    std::fprintf(stderr, "bench_bus_calls: the program or the bus connection did not start\n");
  }
  if (connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  Stop(program);
  if (busPid > 0) kill(busPid, SIGTERM);
  std::filesystem::remove_all(home);
  return result;
}
