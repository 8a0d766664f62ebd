#pragma once
// A video source on a real PipeWire daemon, standing where a desktop's
// screen cast would: it drives its own frames (30 a second) of one solid
// colour in the byte order asked for, with rows padded past the width the
// way screen-cast buffers often are.  The colour can be changed while it
// runs; destroying it ends the stream under its reader's feet.
//
// Thread rules: PipeWire's thread loop fills the frames; the colour is
// handed over through an atomic.
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace testdesktop {

class PipeWireTestSource {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kStride = kWidth * 4 + 64;

  // `socket`: the daemon's socket path; `rgb` 0xRRGGBB.
  PipeWireTestSource(const std::string& socket, spa_video_format format, std::uint32_t rgb)
      : m_format(format), m_rgb(rgb) {
    pw_init(nullptr, nullptr);
    m_loop = pw_thread_loop_new("test-source", nullptr);
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    pw_thread_loop_lock(m_loop);
    pw_thread_loop_start(m_loop);
    m_core = pw_context_connect(m_context, pw_properties_new(PW_KEY_REMOTE_NAME, socket.c_str(), nullptr), 0);
    if (m_core) {
      m_stream = pw_stream_new(m_core, "kestrel-test-screen",
                               pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                 PW_KEY_MEDIA_CATEGORY, "Source", nullptr));
    }
    if (m_stream) {
      static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
          if (param && id == SPA_PARAM_Format) static_cast<PipeWireTestSource*>(data)->OfferBuffers();
        };
        e.process = [](void* data) { static_cast<PipeWireTestSource*>(data)->Fill(); };
        return e;
      }();
      pw_stream_add_listener(m_stream, &m_listener, &events, this);
      std::uint8_t buffer[512];
      spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
      spa_rectangle size = SPA_RECTANGLE(kWidth, kHeight);
      spa_fraction rate = SPA_FRACTION(30, 1), none = SPA_FRACTION(0, 1);
      const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
          &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
          SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
          SPA_FORMAT_VIDEO_format, SPA_POD_Id(format), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
          SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&none), SPA_FORMAT_VIDEO_maxFramerate,
          SPA_POD_Fraction(&rate)))};
      pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
      m_timer = pw_loop_add_timer(
          pw_thread_loop_get_loop(m_loop),
          [](void* data, std::uint64_t) {
            auto* self = static_cast<PipeWireTestSource*>(data);
            if (pw_stream_get_state(self->m_stream, nullptr) == PW_STREAM_STATE_STREAMING) {
              pw_stream_trigger_process(self->m_stream);
            }
          },
          this);
      timespec first{0, 1}, period{0, 33 * 1000 * 1000};
      pw_loop_update_timer(pw_thread_loop_get_loop(m_loop), m_timer, &first, &period, false);
    }
    pw_thread_loop_unlock(m_loop);
  }

  ~PipeWireTestSource() {
    pw_thread_loop_lock(m_loop);
    if (m_timer) pw_loop_destroy_source(pw_thread_loop_get_loop(m_loop), m_timer);
    if (m_stream) pw_stream_destroy(m_stream);
    if (m_core) pw_core_disconnect(m_core);
    pw_thread_loop_unlock(m_loop);
    pw_thread_loop_stop(m_loop);
    pw_context_destroy(m_context);
    pw_thread_loop_destroy(m_loop);
  }
  PipeWireTestSource(const PipeWireTestSource&) = delete;
  PipeWireTestSource& operator=(const PipeWireTestSource&) = delete;

  // The node id the daemon gave the stream; SPA_ID_INVALID until it has.
  std::uint32_t Node() {
    pw_thread_loop_lock(m_loop);
    const std::uint32_t node = m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
    pw_thread_loop_unlock(m_loop);
    return node;
  }
  void SetColour(std::uint32_t rgb) { m_rgb = rgb; }
  int FramesSent() const { return m_frames; }

 private:
  void OfferBuffers() {
    std::uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
        SPA_POD_Int(kStride * kHeight), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kStride),
        SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)))};
    pw_stream_update_params(m_stream, params, 1);
  }

  // The colour's three bytes where `m_format` puts them.
  void Fill() {
    pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
    if (!buffer) return;
    spa_data& data = buffer->buffer->datas[0];
    if (data.data && data.maxsize >= static_cast<std::uint32_t>(kStride * kHeight)) {
      const std::uint32_t rgb = m_rgb;
      const std::uint8_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      std::uint8_t pixel[4] = {0, 0, 0, 0xFF};
      switch (m_format) {
        case SPA_VIDEO_FORMAT_RGBx: pixel[0] = r, pixel[1] = g, pixel[2] = b; break;
        case SPA_VIDEO_FORMAT_xRGB: pixel[0] = 0xFF, pixel[1] = r, pixel[2] = g, pixel[3] = b; break;
        default: pixel[0] = b, pixel[1] = g, pixel[2] = r; break;  // BGRx
      }
      auto* bytes = static_cast<std::uint8_t*>(data.data);
      for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * kStride;
        for (int x = 0; x < kWidth; ++x) std::memcpy(row + x * 4, pixel, 4);
        // The padding past the width holds a colour nobody should read.
        std::memset(row + kWidth * 4, 0x80, kStride - kWidth * 4);
      }
      data.chunk->offset = 0;
      data.chunk->size = kStride * kHeight;
      data.chunk->stride = kStride;
      ++m_frames;
    }
    pw_stream_queue_buffer(m_stream, buffer);
  }

  spa_video_format m_format;
  std::atomic<std::uint32_t> m_rgb;
  std::atomic<int> m_frames{0};
  pw_thread_loop* m_loop = nullptr;
  pw_context* m_context = nullptr;
  pw_core* m_core = nullptr;
  pw_stream* m_stream = nullptr;
  spa_hook m_listener{};
  spa_source* m_timer = nullptr;
};

}  // namespace testdesktop
