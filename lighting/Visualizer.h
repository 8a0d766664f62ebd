#pragma once
// The music light: captures what the computer plays (platform AudioLoopback)
// and turns it, frame after frame, into a 256 x 64 colour picture
// (VisualizerFrame), on a render thread of its own or, when the reader asks
// for each frame (RenderRequestedFrame), on the reader's.  Two pictures alternate:
// the render thread writes one while readers look at the other, and hands
// each finished one over by publishing its index atomically.  A reader
// registers on the picture it reads; the render thread waits for the
// readers of a picture to leave before it writes it again (readers only
// sample a few cells, so that wait is short and rare).
//
// Thread rules: Start, Stop, SetEnabled, the setting changes, OpenCapture
// and the readers may be called from any thread.  The setting changes take
// the frame lock, so a frame in progress finishes with the old settings.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "lighting/LightPicture.h"
#include "lighting/VisualizerFrame.h"
#include "platform/AudioLoopback.h"

class Visualizer {
 public:
  // The one entry of the device list: the default output, in loopback.
  static constexpr const wchar_t* kDeviceName = L"Default Loopback Device";

  // `source` may be null: frames then decay without new samples.  It
  // captures only while the visualizer is enabled.
  explicit Visualizer(std::unique_ptr<platform::AudioLoopback> source);
  ~Visualizer();
  Visualizer(const Visualizer&) = delete;
  Visualizer& operator=(const Visualizer&) = delete;

  // Starts the render thread once; later calls do nothing.
  void Start();
  // Stops the render thread and waits for it.
  void Stop();

  // Frames are computed (and sound captured) only while enabled (the music
  // light is shown); disabled, the render thread sleeps until enabled.
  void SetEnabled(bool enabled);
  bool Enabled() const { return m_enabled.load(); }

  // Reopens the capture of the default output.
  void OpenCapture();

  void SetForegroundStyle(int style);
  void SetBackgroundStyle(int style);
  void SetGain(int gain);
  void SetBackgroundBrightness(int brightness);
  // Any change of the settings, under the frame lock.
  void ChangeSettings(const std::function<void(VisualizerSettings&)>& change);
  VisualizerSettings Settings() const;

  // Calls `reader` with the last finished picture, which stays untouched
  // until `reader` returns.  False (and no call) before the first frame.
  bool ReadPicture(const std::function<void(const LightPicture&)>& reader) const;
  // The picture rows the reader samples (bit y for row y): frames from now
  // on paint only those, the rest of the picture is left as it was.  Any
  // thread.
  void SetSampledRows(std::uint64_t rows) { m_sampledRows.store(rows); }
  // The same for the columns, under the frame lock: the reader says so
  // when they change, not every frame.  Any thread.
  void SetSampledColumns(const PictureColumns& columns);
  int FramesPublished() const { return m_framesPublished.load(); }

  // Computes one frame on the caller's thread: what the render thread does
  // each round.
  void RenderFrame();
  // The reader's own pace: computes one frame now, for the reader that
  // samples it next (the worker, once per tick).  While a reader asks for
  // its frames, the render thread computes none of its own, so no frame is
  // made that nobody reads and the thread does not wake 66 times a second;
  // it takes over again when the asking stops.
  void RenderRequestedFrame();

 private:
  void Run();

  std::unique_ptr<platform::AudioLoopback> m_source;

  mutable std::mutex m_frameLock;  // the frame state and the written picture
  VisualizerFrame m_frame;
  LightPicture m_pictures[2];
  int m_writing = 0;

  std::atomic<int> m_published{-1};
  mutable std::atomic<int> m_readers[2] = {0, 0};
  std::atomic<int> m_framesPublished{0};

  // When a reader last asked for a frame (steady clock ticks).
  std::atomic<std::int64_t> m_lastRequest{0};
  std::atomic<bool> m_enabled{false};
  std::atomic<std::uint64_t> m_sampledRows{kAllPictureRows};
  std::atomic<bool> m_running{false};
  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  std::thread m_thread;
};
