// The screen light's capture on Wayland: the desktop portal's ScreenCast
// (CreateSession, SelectSources, Start, OpenPipeWireRemote) gives a PipeWire
// node, whose video stream is read here.  The stream's loop is turned by the
// capture thread itself inside Capture, so the newest buffer is handed to
// the reduction where PipeWire mapped it (no copy of the frame) and is kept
// until the next capture.  Frames are taken at most 30 times a second.
#include <pipewire/pipewire.h>
#include <unistd.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/ScreenCapture.h"
#include "platform/linux/PortalRequest.h"

namespace platform {
namespace {

constexpr char kScreenCastInterface[] = "org.freedesktop.portal.ScreenCast";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
constexpr std::uint32_t kMonitor = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr int kCallTimeoutMs = 5000;
// The steps the desktop answers without the user.
constexpr auto kStepDeadline = std::chrono::seconds(20);
constexpr auto kFrameSpacing = std::chrono::milliseconds(33);
// A still screen sends no frames; the last one is read again after this.
constexpr auto kStillScreen = std::chrono::milliseconds(250);
constexpr auto kFirstFrame = std::chrono::seconds(3);

using Clock = std::chrono::steady_clock;

// Where each channel of a 32-bit pixel word sits for PipeWire's byte
// orders (the words are read little-endian).
bool ShiftsOf(spa_video_format format, int& red, int& green, int& blue) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
      red = 16, green = 8, blue = 0;
      return true;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
      red = 0, green = 8, blue = 16;
      return true;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB:
      red = 8, green = 16, blue = 24;
      return true;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR:
      red = 24, green = 16, blue = 8;
      return true;
    default:
      return false;
  }
}

void InitPipeWire() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

DBusMessageHandle ScreenCastCall(const char* method) {
  return DBusMessageHandle(dbus_message_new_method_call(kPortalName, kPortalPath, kScreenCastInterface, method));
}

void CloseSession(PortalBus& bus, const std::string& session) {
  if (session.empty()) return;
  bus.Send(DBusMessageHandle(dbus_message_new_method_call(kPortalName, session.c_str(), kSessionInterface, "Close")));
}

class PipeWireScreenCapture final : public ScreenCapture {
 public:
  PipeWireScreenCapture(std::unique_ptr<PortalBus> bus, std::string session)
      : m_bus(std::move(bus)), m_session(std::move(session)) {}

  ~PipeWireScreenCapture() override {
    if (m_stream) {
      if (m_held) pw_stream_queue_buffer(m_stream, m_held);
      if (m_fresh) pw_stream_queue_buffer(m_stream, m_fresh);
      pw_stream_disconnect(m_stream);
      pw_stream_destroy(m_stream);
    }
    if (m_core) pw_core_disconnect(m_core);
    if (m_context) pw_context_destroy(m_context);
    if (m_loop) {
      pw_loop_leave(m_loop);
      pw_loop_destroy(m_loop);
    }
    // The desktop stops sharing (and takes its indicator away).
    CloseSession(*m_bus, m_session);
  }

  // Takes `fd` (the portal's PipeWire remote) in every case.
  bool Connect(int fd, std::uint32_t node) {
    InitPipeWire();
    m_loop = pw_loop_new(nullptr);
    if (!m_loop) {
      ::close(fd);
      return false;
    }
    pw_loop_enter(m_loop);
    m_context = pw_context_new(m_loop, nullptr, 0);
    if (!m_context) {
      ::close(fd);
      return false;
    }
    m_core = pw_context_connect_fd(m_context, fd, nullptr, 0);
    if (!m_core) return false;
    static const pw_core_events coreEvents = [] {
      pw_core_events events{};
      events.version = PW_VERSION_CORE_EVENTS;
      events.error = [](void* data, std::uint32_t id, int, int, const char*) {
        // The PipeWire daemon itself failed or went away.
        if (id == PW_ID_CORE) static_cast<PipeWireScreenCapture*>(data)->m_ended = true;
      };
      return events;
    }();
    pw_core_add_listener(m_core, &m_coreListener, &coreEvents, this);
    m_stream = pw_stream_new(m_core, "Kestrel screen light",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!m_stream) return false;
    static const pw_stream_events streamEvents = [] {
      pw_stream_events events{};
      events.version = PW_VERSION_STREAM_EVENTS;
      events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
        auto* self = static_cast<PipeWireScreenCapture*>(data);
        if (state == PW_STREAM_STATE_STREAMING) self->m_streamed = true;
        if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && self->m_streamed)) {
          self->m_ended = true;
        }
      };
      events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
        static_cast<PipeWireScreenCapture*>(data)->OnParam(id, param);
      };
      events.process = [](void* data) { static_cast<PipeWireScreenCapture*>(data)->OnProcess(); };
      // A buffer the stream takes back (renegotiation, the stream pausing
      // or going) is no longer ours to read or to give back.
      events.remove_buffer = [](void* data, pw_buffer* buffer) {
        auto* self = static_cast<PipeWireScreenCapture*>(data);
        if (self->m_held == buffer) self->m_held = nullptr;
        if (self->m_fresh == buffer) self->m_fresh = nullptr;
      };
      return events;
    }();
    pw_stream_add_listener(m_stream, &m_streamListener, &streamEvents, this);

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // A small picture serves the light as well as a large one, where the
    // desktop can scale; 30 frames a second at most.
    spa_rectangle small = SPA_RECTANGLE(480, 270), least = SPA_RECTANGLE(1, 1), most = SPA_RECTANGLE(16384, 16384);
    spa_fraction none = SPA_FRACTION(0, 1), rate = SPA_FRACTION(30, 1);
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                               SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&small, &least, &most), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&none, &none, &rate), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &none, &rate)));
    const int connected = pw_stream_connect(
        m_stream, PW_DIRECTION_INPUT, node,
        // Not moved to another source when the screen's goes: that ends
        // the cast.
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                     PW_STREAM_FLAG_DONT_RECONNECT),
        params, 1);
    if (connected < 0) return false;
    m_bus->WatchSession(m_session);
    return true;
  }

  bool Capture(ScreenPixels& pixels) override {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + (m_held ? kStillScreen : kFirstFrame);
    while (!m_ended) {
      const Clock::time_point now = Clock::now();
      const Clock::time_point due = m_lastFrame + kFrameSpacing;
      if (m_fresh && now >= due) break;
      if (now >= deadline) break;
      const Clock::time_point until = m_fresh ? std::min(due, deadline) : deadline;
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
      // The portal's Session.Closed is looked for at least every 100 ms.
      pw_loop_iterate(m_loop, static_cast<int>(std::min<long long>(wait, 100)));
      m_bus->Poll();
      if (m_bus->SessionClosed() || m_bus->PortalGone()) m_ended = true;
    }
    if (m_ended) return false;
    if (m_fresh) {
      if (m_held) pw_stream_queue_buffer(m_stream, m_held);
      m_held = m_fresh;
      m_fresh = nullptr;
      m_lastFrame = Clock::now();
    }
    return m_held && Describe(m_held, pixels);
  }

  bool IsXWayland() const override { return false; }
  bool Ended() const override { return m_ended; }

 private:
  void OnParam(std::uint32_t id, const spa_pod* param) {
    if (!param || id != SPA_PARAM_Format) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    m_format = info;
    std::uint8_t buffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[1];
    // Memory the stream can map for this process; no GPU buffers.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    pw_stream_update_params(m_stream, params, 1);
  }

  // Keeps only the newest buffer with a picture in it; older ones go back
  // to the stream at once.
  void OnProcess() {
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream)) {
      const spa_buffer* frame = buffer->buffer;
      const bool picture = frame->n_datas > 0 && frame->datas[0].data && frame->datas[0].chunk &&
                           frame->datas[0].chunk->size > 0 &&
                           !(frame->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
      if (!picture) {
        pw_stream_queue_buffer(m_stream, buffer);
        continue;
      }
      if (m_fresh) pw_stream_queue_buffer(m_stream, m_fresh);
      m_fresh = buffer;
    }
  }

  // The buffer's picture as the reduction reads it, after checking that
  // every row the size promises lies inside the mapped memory.
  bool Describe(pw_buffer* buffer, ScreenPixels& pixels) const {
    int red = 0, green = 0, blue = 0;
    if (!ShiftsOf(m_format.format, red, green, blue)) return false;
    const spa_data& data = buffer->buffer->datas[0];
    const std::int64_t width = m_format.size.width, height = m_format.size.height;
    const std::int64_t stride = data.chunk->stride > 0 ? data.chunk->stride : width * 4;
    const std::int64_t offset = data.chunk->offset;
    if (width <= 0 || height <= 0 || stride < width * 4 || stride % 4 != 0) return false;
    if (offset + stride * (height - 1) + width * 4 > static_cast<std::int64_t>(data.maxsize)) return false;
    pixels.pixels = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(data.data) + offset);
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.stride = static_cast<int>(stride / 4);
    pixels.redShift = red;
    pixels.greenShift = green;
    pixels.blueShift = blue;
    return true;
  }

  std::unique_ptr<PortalBus> m_bus;
  std::string m_session;
  pw_loop* m_loop = nullptr;
  pw_context* m_context = nullptr;
  pw_core* m_core = nullptr;
  pw_stream* m_stream = nullptr;
  spa_hook m_coreListener{};
  spa_hook m_streamListener{};
  spa_video_info_raw m_format{};
  pw_buffer* m_fresh = nullptr;  // newest frame not yet read
  pw_buffer* m_held = nullptr;   // the frame the last Capture handed out
  Clock::time_point m_lastFrame{};
  bool m_streamed = false;
  bool m_ended = false;
};

// The cursor modes the desktop offers (a bit each: 1 hidden, 2 drawn in,
// 4 beside the picture); 0 when it does not say.
std::uint32_t CursorModes(PortalBus& bus) {
  DBusMessageHandle call(
      dbus_message_new_method_call(kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get"));
  if (!call) return 0;
  const char* interface = kScreenCastInterface;
  const char* property = "AvailableCursorModes";
  dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
  DBusMessageHandle reply = bus.Call(std::move(call), kCallTimeoutMs);
  DBusMessageIter iter, value;
  if (!reply || !dbus_message_iter_init(reply.get(), &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
    return 0;
  }
  dbus_message_iter_recurse(&iter, &value);
  if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_UINT32) return 0;
  dbus_uint32_t modes = 0;
  dbus_message_iter_get_basic(&value, &modes);
  return modes;
}

// Appends the options a{sv} with the handle token and whatever `more` adds.
template <typename More>
void AppendOptions(DBusMessage* call, const std::string& token, More more) {
  DBusMessageIter args, options;
  dbus_message_iter_init_append(call, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
  AppendVardictString(&options, "handle_token", token);
  more(&options);
  dbus_message_iter_close_container(&args, &options);
}

void AppendPath(DBusMessage* call, const std::string& path) {
  const char* text = path.c_str();
  dbus_message_append_args(call, DBUS_TYPE_OBJECT_PATH, &text, DBUS_TYPE_INVALID);
}

}  // namespace

bool WaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return display && *display;
}

std::unique_ptr<ScreenCapture> OpenPortalScreenCapture(const PortalCaptureOptions& options,
                                                       PortalCaptureResult& result) {
  result = PortalCaptureResult::Unavailable;
  std::unique_ptr<PortalBus> bus = PortalBus::Open();
  if (!bus) return nullptr;
  const auto stepDeadline = [] { return Clock::now() + kStepDeadline; };
  std::string session;
  // Whatever ends the attempt early closes the session the portal made.
  struct SessionGuard {
    PortalBus& bus;
    std::string& session;
    bool keep = false;
    ~SessionGuard() {
      if (!keep) CloseSession(bus, session);
    }
  } guard{*bus, session};
  const auto failed = [&](const PortalAnswer& answer) {
    if (answer.outcome == PortalOutcome::GivenUp) {
      result = PortalCaptureResult::GivenUp;
    } else if (answer.outcome == PortalOutcome::Answered && answer.results.response == 1) {
      result = PortalCaptureResult::Refused;
    }
    return nullptr;
  };

  std::string token = PortalBus::NewToken();
  const std::string sessionToken = PortalBus::NewToken();
  DBusMessageHandle call = ScreenCastCall("CreateSession");
  if (!call) return nullptr;
  AppendOptions(call.get(), token, [&](DBusMessageIter* dict) {
    AppendVardictString(dict, "session_handle_token", sessionToken);
  });
  PortalAnswer answer = bus->Request(std::move(call), token, stepDeadline(), options.giveUp);
  if (answer.outcome != PortalOutcome::Answered || answer.results.response != 0) return failed(answer);
  session = answer.results.sessionHandle.empty() ? bus->HandlePath("session", sessionToken)
                                                 : answer.results.sessionHandle;

  // The pointer says nothing of the screen's colours: left out where the
  // desktop can leave it out (a mode it does not offer is refused).
  const bool hideCursor = (CursorModes(*bus) & kCursorHidden) != 0;
  token = PortalBus::NewToken();
  call = ScreenCastCall("SelectSources");
  if (!call) return nullptr;
  AppendPath(call.get(), session);
  AppendOptions(call.get(), token, [&](DBusMessageIter* dict) {
    AppendVardictUint(dict, "types", kMonitor);
    AppendVardictBool(dict, "multiple", false);
    if (hideCursor) AppendVardictUint(dict, "cursor_mode", kCursorHidden);
    AppendVardictUint(dict, "persist_mode", kPersistUntilRevoked);
    if (!options.restoreToken.empty()) AppendVardictString(dict, "restore_token", options.restoreToken);
  });
  answer = bus->Request(std::move(call), token, stepDeadline(), options.giveUp);
  if (answer.outcome != PortalOutcome::Answered || answer.results.response != 0) return failed(answer);

  // Here the desktop may ask the user, who takes the time they need.
  token = PortalBus::NewToken();
  call = ScreenCastCall("Start");
  if (!call) return nullptr;
  AppendPath(call.get(), session);
  const char* parent = "";
  dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &parent, DBUS_TYPE_INVALID);
  AppendOptions(call.get(), token, [](DBusMessageIter*) {});
  answer = bus->Request(std::move(call), token, std::nullopt, options.giveUp);
  if (answer.outcome != PortalOutcome::Answered || answer.results.response != 0) return failed(answer);
  if (answer.results.streams.empty()) return nullptr;
  if (!answer.results.restoreToken.empty() && options.keepToken) options.keepToken(answer.results.restoreToken);
  const std::uint32_t node = answer.results.streams.front().node;

  call = ScreenCastCall("OpenPipeWireRemote");
  if (!call) return nullptr;
  AppendPath(call.get(), session);
  DBusMessageIter args, empty;
  dbus_message_iter_init_append(call.get(), &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &empty);
  dbus_message_iter_close_container(&args, &empty);
  DBusMessageHandle reply = bus->Call(std::move(call), kCallTimeoutMs);
  int fd = -1;
  if (!reply || !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID) || fd < 0) {
    return nullptr;
  }
  guard.keep = true;
  auto capture = std::make_unique<PipeWireScreenCapture>(std::move(bus), session);
  if (!capture->Connect(fd, node)) return nullptr;  // its destructor closes the session
  result = PortalCaptureResult::Opened;
  return capture;
}

}  // namespace platform
