#pragma once
// What the computer is playing, captured in loopback: the default output's
// monitor, recorded as interleaved stereo 32-bit floats in packets of about
// 20 ms.  The capture follows the default output when the user switches it,
// and reconnects when the sound server goes away and comes back.  The
// connection runs in a thread of the capture's own; packets wait in a
// bounded queue (the newest second) until they are taken.
//
// Thread rules: every operation may be called from any thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct AudioLoopbackStatus {
  bool serverConnected = false;
  bool capturing = false;   // a recording stream is running
  std::string outputName;   // the default output being captured
  int reopenCount = 0;      // recording streams opened so far
};

class AudioLoopback {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kSampleRate = 48000;

  using PacketReader = std::function<void(const float* values, std::size_t frames)>;

  // `server` names a sound server; empty for the user's default one.  Never
  // null; the connection is made in the background, at once when
  // `capturing`, otherwise at the first SetCapturing(true).
  static std::unique_ptr<AudioLoopback> Create(const std::string& server = {}, bool capturing = true);

  // Closes the stream and the connection and stops the thread.
  virtual ~AudioLoopback() = default;

  // Off, the capture holds no connection, no stream and no retry timer, so
  // that a program showing no music light neither wakes for audio nor keeps
  // looking for a sound server; on, it connects again and records.
  virtual void SetCapturing(bool on) = 0;
  // Closes the recording stream and opens a new one on the current default
  // output.
  virtual void Reopen() = 0;
  // Hands every packet captured since the last call to `reader`, oldest
  // first, and forgets them.  `frames` stereo frames, 2 x frames values.
  virtual void TakePackets(const PacketReader& reader) = 0;
  // Forgets the packets captured so far.
  virtual void Discard() = 0;
  virtual AudioLoopbackStatus Status() const = 0;
};

}  // namespace platform
