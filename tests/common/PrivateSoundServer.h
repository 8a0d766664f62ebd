#pragma once
// A PulseAudio server of the test's own, with its sockets and state in a
// folder of its own and one null sink.  Start returns once the server
// answers clients, and tries again while the deadline allows: on a machine
// busy with other builds the daemon's start can fail (its own start-up
// wait runs out, or the server of an earlier Start of this folder is still
// on its way out), and such a start is not the test's failure.  Stop
// returns once the server is gone, so that a Start right after it finds
// the folder free.
//
// Thread-safety: an object belongs to the thread that uses it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/Deadline.h"
#include "tests/common/TempFolder.h"

class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(std::string sinkName) : m_sink(std::move(sinkName)) {}
  ~PrivateSoundServer() { Stop(); }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  static bool Installed() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

  // True once the server answers; false when it did not within `deadline`
  // however often its start was tried.
  bool Start(std::chrono::milliseconds deadline = std::chrono::milliseconds(3 * kWaitMs)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      if (Answers()) return true;
      // Off the session bus: the run's own sound server holds the bus name
      // every PulseAudio server takes there, and a second one on the same
      // bus refuses to start.
      Run("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (m_folder / "no-bus").string() +
          " pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --system=false "
          "-L module-native-protocol-unix -L 'module-null-sink sink_name=" + m_sink + " rate=48000' "
          ">/dev/null 2>&1");
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds(0)) return Answers();
      // A daemon that started answers within moments; one that did not is
      // started again after a short look rather than waited for in vain.
      if (PollUntil([this] { return Answers(); }, std::min(left, std::chrono::milliseconds(2000)),
                    std::chrono::milliseconds(50))) {
        return true;
      }
    }
  }
  void Stop() {
    Run("pulseaudio --kill >/dev/null 2>&1");
    PollUntil([this] { return !Running(); }, std::chrono::milliseconds(kWaitMs), std::chrono::milliseconds(50));
  }
  bool Answers() const { return Run("pactl info >/dev/null 2>&1"); }
  // Whether the folder's daemon still runs (answering or not).
  bool Running() const { return Run("pulseaudio --check >/dev/null 2>&1"); }

  std::string Address() const { return "unix:" + (m_folder / "native").string(); }
  // Put in front of a shell command, it talks to this server.
  std::string Environment() const {
    return "PULSE_RUNTIME_PATH=" + m_folder.string() + " PULSE_STATE_PATH=" + m_folder.string() +
           " PULSE_SERVER=" + Address() + " ";
  }

 private:
  bool Run(const std::string& command) const { return std::system((Environment() + command).c_str()) == 0; }

  std::string m_sink;
  // The server's sockets and state, gone with it.
  TempFolder m_temp{"kestrel-pulse"};
  std::filesystem::path m_folder = m_temp.Root();
};
