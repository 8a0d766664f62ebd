#include "lighting/Visualizer.h"

#include <chrono>

#include "platform/AudioLoopback.h"

namespace {
constexpr auto kFramePause = std::chrono::milliseconds(15);
constexpr auto kIdlePause = std::chrono::milliseconds(500);
// A reader that asked for a frame within this time is still pacing the
// frames itself (its ticks are 16 ms apart).
constexpr auto kRequestsLapse = std::chrono::milliseconds(100);

std::int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

bool ReaderPaces(std::int64_t lastRequest) {
  return lastRequest != 0 && std::chrono::steady_clock::duration(Now() - lastRequest) < kRequestsLapse;
}
}  // namespace

Visualizer::Visualizer(std::unique_ptr<platform::AudioLoopback> source) : m_source(std::move(source)) {
  if (m_source) m_source->SetCapturing(false);
}

Visualizer::~Visualizer() { Stop(); }

void Visualizer::Start() {
  if (m_thread.joinable()) return;
  m_running = true;
  m_thread = std::thread([this] { Run(); });
}

void Visualizer::Stop() {
  {
    std::scoped_lock lock(m_wakeLock);
    m_running = false;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void Visualizer::SetEnabled(bool enabled) {
  {
    std::scoped_lock lock(m_wakeLock);
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Sound is captured only while the music light is shown.
    if (m_source) m_source->SetCapturing(enabled);
  }
  m_wake.notify_all();
}

void Visualizer::OpenCapture() {
  if (m_source) m_source->Reopen();
}

void Visualizer::ChangeSettings(const std::function<void(VisualizerSettings&)>& change) {
  std::scoped_lock lock(m_frameLock);
  change(m_frame.Settings());
}

void Visualizer::SetForegroundStyle(int style) {
  ChangeSettings([&](VisualizerSettings& s) { s.foregroundStyle = style; });
}
void Visualizer::SetBackgroundStyle(int style) {
  ChangeSettings([&](VisualizerSettings& s) { s.backgroundStyle = style; });
}
void Visualizer::SetGain(int gain) {
  ChangeSettings([&](VisualizerSettings& s) { s.gain = gain; });
}
void Visualizer::SetBackgroundBrightness(int brightness) {
  ChangeSettings([&](VisualizerSettings& s) { s.backgroundBrightness = brightness; });
}

void Visualizer::SetSampledColumns(const PictureColumns& columns) {
  std::scoped_lock lock(m_frameLock);
  m_frame.SetColumns(columns);
}

VisualizerSettings Visualizer::Settings() const {
  std::scoped_lock lock(m_frameLock);
  return m_frame.Settings();
}

bool Visualizer::ReadPicture(const std::function<void(const LightPicture&)>& reader) const {
  // Register on the published picture, then make sure it is still the
  // published one: otherwise the render thread may already be writing it.
  int picture = m_published.load();
  for (;;) {
    if (picture < 0) return false;
    m_readers[picture].fetch_add(1);
    const int now = m_published.load();
    if (now == picture) break;
    m_readers[picture].fetch_sub(1);
    picture = now;
  }
  reader(m_pictures[picture]);
  m_readers[picture].fetch_sub(1);
  return true;
}

void Visualizer::RenderFrame() {
  std::scoped_lock lock(m_frameLock);
  m_frame.Decay();
  if (m_source) {
    m_source->TakePackets([this](const float* values, std::size_t frames) { m_frame.PushPacket(values, frames); });
  }
  // A reader that registered on this picture before the last hand-over may
  // still be reading it.
  while (m_readers[m_writing].load() != 0) std::this_thread::yield();
  m_frame.SetRows(m_sampledRows.load());
  m_frame.Finish(m_pictures[m_writing]);
  m_published.store(m_writing);
  m_writing ^= 1;
  ++m_framesPublished;
}

void Visualizer::RenderRequestedFrame() {
  m_lastRequest = Now();
  RenderFrame();
}

void Visualizer::Run() {
  std::unique_lock lock(m_wakeLock);
  while (m_running) {
    if (m_enabled) {
      if (ReaderPaces(m_lastRequest.load())) {
        // The reader makes the frames; look again now and then in case it stops.
        m_wake.wait_for(lock, kIdlePause, [this] { return !m_running; });
        continue;
      }
      lock.unlock();
      RenderFrame();
      lock.lock();
      m_wake.wait_for(lock, kFramePause, [this] { return !m_running; });
    } else {
      // Sleeps until shown (or stopped); audio captured before that is of
      // no use to the next frame.
      m_wake.wait(lock, [this] { return !m_running || m_enabled; });
      if (m_source) m_source->Discard();
    }
  }
}
