#pragma once
// The tests' side of the sound server: plays tones into a sink and switches
// the default sink with the server's own command-line tools (pactl, paplay),
// which reach the server of $PULSE_SERVER like the program does.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// Runs a shell command and returns its standard output without the last
// line break; empty when it failed.
inline std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  if (status != 0) return {};
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

inline bool SoundServerAvailable() { return !RunCommand("pactl info >/dev/null 2>&1 && echo yes").empty(); }

// Writes `seconds` of a stereo float32 sine of `hertz` at 48 kHz.
inline void WriteTone(const std::string& path, double hertz, float amplitude, double seconds) {
  std::vector<float> values;
  const int frames = static_cast<int>(48000 * seconds);
  values.reserve(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const float v = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / 48000.0));
    values.push_back(v);
    values.push_back(v);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

// Plays a raw tone file into `sink` in the background; the player's shell
// job is waited for when the object goes.
class TonePlayer {
 public:
  TonePlayer(const std::string& file, const std::string& sink) {
    m_pid = RunCommand("paplay --raw --format=float32le --rate=48000 --channels=2 --device=" + sink + " " + file +
                       " >/dev/null 2>&1 & echo $!");
  }
  ~TonePlayer() {
    if (!m_pid.empty()) RunCommand("kill " + m_pid + " 2>/dev/null; true");
  }
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

 private:
  std::string m_pid;
};
