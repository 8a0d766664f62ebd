// Loopback capture through PulseAudio (or PipeWire's pulse server): a
// recording stream on the default sink's monitor, reopened when the server
// reports another default sink, and a new connection a moment after the
// server went away (sooner at first, then every two seconds, since each
// attempt without a server may start helper programs).  While capturing is
// off there is no connection at all.  Everything that touches libpulse objects runs on the
// threaded mainloop's thread or under its lock.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/AudioLoopback.h"

namespace platform {
namespace {

constexpr pa_usec_t kFragmentMicroseconds = 20000;
constexpr pa_usec_t kRetryMicroseconds = 500000;
constexpr pa_usec_t kLongestRetryMicroseconds = 2000000;
constexpr std::size_t kQueuedFramesLimit = AudioLoopback::kSampleRate;
constexpr char kDefaultMonitor[] = "@DEFAULT_MONITOR@";

struct MainloopDeleter {
  void operator()(pa_threaded_mainloop* mainloop) const {
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
  }
};

class MainloopLock {
 public:
  explicit MainloopLock(pa_threaded_mainloop* mainloop) : m_mainloop(mainloop) { pa_threaded_mainloop_lock(m_mainloop); }
  ~MainloopLock() { pa_threaded_mainloop_unlock(m_mainloop); }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;

 private:
  pa_threaded_mainloop* m_mainloop;
};

class PulseLoopback final : public AudioLoopback {
 public:
  PulseLoopback(std::string server, bool capturing)
      : m_server(std::move(server)), m_mainloop(pa_threaded_mainloop_new()) {
    if (!m_mainloop) return;
    m_api = pa_threaded_mainloop_get_api(m_mainloop.get());
    if (capturing) SetCapturing(true);
  }

  ~PulseLoopback() override {
    if (!m_mainloop) return;
    {
      MainloopLock lock(m_mainloop.get());
      CancelRetries();
      CloseStream();
      DropContext();
    }
    m_mainloop.reset();
  }

  void SetCapturing(bool on) override {
    if (!m_mainloop) return;
    {
      // The connection's thread starts with the first capture.
      std::scoped_lock lock(m_startLock);
      if (on && !m_started) m_started = pa_threaded_mainloop_start(m_mainloop.get()) >= 0;
      if (!m_started) return;
    }
    {
      MainloopLock lock(m_mainloop.get());
      if (on == m_capturing) return;
      m_capturing = on;
      if (on) {
        m_retryDelay = kRetryMicroseconds;
        Connect();
      } else {
        CancelRetries();
        CloseStream();
        DropContext();
      }
    }
    if (!on) Discard();
  }

  void Reopen() override {
    if (!m_mainloop) return;
    MainloopLock lock(m_mainloop.get());
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY) OpenStream();
  }

  void TakePackets(const PacketReader& reader) override {
    std::deque<std::vector<float>> packets;
    {
      std::scoped_lock lock(m_packetLock);
      packets.swap(m_packets);
      m_queuedFrames = 0;
    }
    for (const auto& packet : packets) reader(packet.data(), packet.size() / kChannels);
  }

  void Discard() override {
    std::scoped_lock lock(m_packetLock);
    m_packets.clear();
    m_queuedFrames = 0;
  }

  AudioLoopbackStatus Status() const override {
    std::scoped_lock lock(m_statusLock);
    return m_status;
  }

 private:
  void CancelRetries() {
    if (m_retry) m_api->time_free(m_retry);
    if (m_streamRetry) m_api->time_free(m_streamRetry);
    m_retry = m_streamRetry = nullptr;
  }

  void Connect() {
    m_context = pa_context_new(m_api, "Kestrel");
    if (!m_context) return ScheduleRetry();
    pa_context_set_state_callback(m_context, &PulseLoopback::OnContextState, this);
    const auto flags = static_cast<pa_context_flags_t>(PA_CONTEXT_NOAUTOSPAWN | PA_CONTEXT_NOFAIL);
    if (pa_context_connect(m_context, m_server.empty() ? nullptr : m_server.c_str(), flags, nullptr) < 0) {
      DropContext();
      ScheduleRetry();
    }
  }

  void DropContext() {
    if (!m_context) return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    UpdateStatus([](AudioLoopbackStatus& s) { s.serverConnected = false; });
  }

  // The context cannot be released inside its own callback, so the new
  // connection is made from a timer a moment later.
  void ScheduleRetry() {
    if (m_retry || !m_capturing) return;
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), m_retryDelay);
    m_retryDelay = std::min(2 * m_retryDelay, kLongestRetryMicroseconds);
    m_retry = m_api->time_new(m_api, &when, &PulseLoopback::OnRetry, this);
  }

  void ScheduleStreamRetry() {
    if (m_streamRetry || !m_capturing) return;
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), kRetryMicroseconds);
    m_streamRetry = m_api->time_new(m_api, &when, &PulseLoopback::OnStreamRetry, this);
  }

  static void OnStreamRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto* loopback = static_cast<PulseLoopback*>(self);
    api->time_free(event);
    loopback->m_streamRetry = nullptr;
    loopback->CloseStream();
    loopback->m_defaultSink.clear();
    loopback->AskServerInfo();
  }

  static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto* loopback = static_cast<PulseLoopback*>(self);
    api->time_free(event);
    loopback->m_retry = nullptr;
    loopback->CloseStream();
    loopback->DropContext();
    loopback->Connect();
  }

  static void OnContextState(pa_context* context, void* self) {
    auto* loopback = static_cast<PulseLoopback*>(self);
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        loopback->m_retryDelay = kRetryMicroseconds;
        loopback->UpdateStatus([](AudioLoopbackStatus& s) { s.serverConnected = true; });
        pa_context_set_subscribe_callback(context, &PulseLoopback::OnServerEvent, self);
        pa_operation_unref(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        loopback->AskServerInfo();
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        loopback->UpdateStatus([](AudioLoopbackStatus& s) {
          s.serverConnected = false;
          s.capturing = false;
        });
        loopback->ScheduleRetry();
        break;
      default:
        break;
    }
  }

  static void OnServerEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
      static_cast<PulseLoopback*>(self)->AskServerInfo();
    }
  }

  void AskServerInfo() {
    if (!m_context) return;
    if (pa_operation* op = pa_context_get_server_info(m_context, &PulseLoopback::OnServerInfo, this)) {
      pa_operation_unref(op);
    }
  }

  // A new default sink, or no stream yet (or the last one failed): record
  // from the default sink's monitor.
  static void OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
    auto* loopback = static_cast<PulseLoopback*>(self);
    if (!info) return;
    const std::string sink = info->default_sink_name ? info->default_sink_name : "";
    if (sink != loopback->m_defaultSink || !loopback->m_stream) {
      loopback->m_defaultSink = sink;
      loopback->OpenStream();
    }
  }

  void OpenStream() {
    CloseStream();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kSampleRate, kChannels};
    m_stream = pa_stream_new(m_context, "Kestrel light", &spec, nullptr);
    if (!m_stream) return;
    pa_stream_set_read_callback(m_stream, &PulseLoopback::OnReadable, this);
    pa_stream_set_state_callback(m_stream, &PulseLoopback::OnStreamState, this);
    // A small fragment keeps the light close to the music; the monitor's
    // default would deliver data every two seconds.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentMicroseconds, &spec));
    // The stream must stay on the monitor: moved elsewhere it would record
    // the microphone.  When the monitor goes away the stream fails and is
    // opened again on the new default.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, kDefaultMonitor, &attributes, flags) < 0) {
      CloseStream();
      return;
    }
    const std::string sink = m_defaultSink;
    UpdateStatus([&](AudioLoopbackStatus& s) {
      s.outputName = sink;
      ++s.reopenCount;
    });
  }

  void CloseStream() {
    if (!m_stream) return;
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    UpdateStatus([](AudioLoopbackStatus& s) { s.capturing = false; });
  }

  static void OnStreamState(pa_stream* stream, void* self) {
    auto* loopback = static_cast<PulseLoopback*>(self);
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY:
        loopback->UpdateStatus([](AudioLoopbackStatus& s) { s.capturing = true; });
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        // The stream is released when the next one opens, outside this
        // callback and a moment later, so that a server without any output
        // is not asked again and again.
        loopback->UpdateStatus([](AudioLoopbackStatus& s) { s.capturing = false; });
        loopback->ScheduleStreamRetry();
        break;
      default:
        break;
    }
  }

  static void OnReadable(pa_stream* stream, size_t, void* self) {
    auto* loopback = static_cast<PulseLoopback*>(self);
    while (pa_stream_readable_size(stream) > 0) {
      const void* data = nullptr;
      size_t bytes = 0;
      if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
      // A hole (no data) is dropped like any fragment.
      if (data) loopback->Queue(static_cast<const float*>(data), bytes / sizeof(float));
      pa_stream_drop(stream);
    }
  }

  void Queue(const float* values, std::size_t count) {
    count -= count % kChannels;
    if (count == 0) return;
    std::scoped_lock lock(m_packetLock);
    m_packets.emplace_back(values, values + count);
    m_queuedFrames += count / kChannels;
    while (m_queuedFrames > kQueuedFramesLimit && m_packets.size() > 1) {
      m_queuedFrames -= m_packets.front().size() / kChannels;
      m_packets.pop_front();
    }
  }

  template <typename Change>
  void UpdateStatus(Change change) {
    std::scoped_lock lock(m_statusLock);
    change(m_status);
  }

  std::string m_server;
  std::unique_ptr<pa_threaded_mainloop, MainloopDeleter> m_mainloop;
  pa_mainloop_api* m_api = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  pa_time_event* m_retry = nullptr;
  pa_time_event* m_streamRetry = nullptr;
  pa_usec_t m_retryDelay = kRetryMicroseconds;
  bool m_capturing = false;  // under the mainloop lock
  std::mutex m_startLock;
  bool m_started = false;    // under m_startLock
  std::string m_defaultSink;

  std::mutex m_packetLock;
  std::deque<std::vector<float>> m_packets;
  std::size_t m_queuedFrames = 0;

  mutable std::mutex m_statusLock;
  AudioLoopbackStatus m_status;
};

}  // namespace

std::unique_ptr<AudioLoopback> AudioLoopback::Create(const std::string& server, bool capturing) {
  return std::make_unique<PulseLoopback>(server, capturing);
}

}  // namespace platform
