// The live light's cost: a music frame, a screen capture with its reduction,
// and the live light at the worker's 60 frames a second streaming to the
// virtual keyboard: music with the light page's preview, music with no
// page showing it, the screen light, and the picture's likeness of a
// built-in effect at 30 frames a second.  Each is given as the CPU a frame
// above the pacing floor measured in the same run (the same wake-ups with
// no work in them, which a virtual machine makes several times dearer than
// a desktop's own hardware does).  Music with no page showing it is
// measured in short slices that alternate with the floor's, and given as
// the median of the slices' differences with their spread: on a shared
// machine two long runs at different moments differ by more than the work
// itself.  Goals: music with no page showing it at
// most 60 us a frame above the floor; with the preview at most 150 us; the
// built-in likeness at most 1 % of a core.
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "PrivateXServer.h"
#include "ProcessCpu.h"
#include "app/LayoutPicture.h"
#include "app/pages/LivePreview.h"
#include "lighting/EffectPreview.h"
#include "lighting/LiveColourMailbox.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/MDialog.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "lighting/FrameClock.h"
#include "model/LightCapability.h"
#include "lighting/LiveLightStep.h"
#include "lighting/ScreenLight.h"
#include "lighting/ScreenReduction.h"
#include "lighting/Visualizer.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "model/KeyboardLayout.h"
#include "platform/AudioLoopback.h"
#include "platform/ScreenCapture.h"
#include "store/SettingsStore.h"
#include "store/StoreProtocolSource.h"

namespace {

using Clock = std::chrono::steady_clock;

bool SimulatorLoaded() {
  Dl_info info{};
  void* symbol = dlsym(RTLD_DEFAULT, "hid_enumerate");
  return symbol && dladdr(symbol, &info) && info.dli_fname &&
         std::string(info.dli_fname).find("kestrel-virtual-keyboard") != std::string::npos;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Music as the sound server delivers it: 20 ms packets of stereo floats,
// one per frame taken, a chord of three tones.  The second of music is made
// once, so that the bench counts what the program does with the samples and
// not the sines that stand in for the sound server.
class SyntheticMusic final : public platform::AudioLoopback {
 public:
  SyntheticMusic() : m_second(2 * kRate) {
    for (int i = 0; i < kRate; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const auto v = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 220 * t) +
                                        0.05 * std::sin(2 * std::numbers::pi * 1500 * t) +
                                        0.03 * std::sin(2 * std::numbers::pi * 5000 * t));
      m_second[2 * i] = m_second[2 * i + 1] = v;
    }
  }
  void SetCapturing(bool) override {}
  void Reopen() override {}
  void TakePackets(const PacketReader& reader) override {
    // Every tone has whole periods in a second, so the second repeats
    // seamlessly; 960 frames divide it evenly.
    constexpr int kFrames = 960;
    reader(m_second.data() + 2 * m_next, kFrames);
    m_next = (m_next + kFrames) % kRate;
  }
  void Discard() override {}
  platform::AudioLoopbackStatus Status() const override { return {true, true, "synthetic", 1}; }

 private:
  static constexpr int kRate = 48000;
  std::vector<float> m_second;
  int m_next = 0;
};

void VisualizerFrameCost() {
  Visualizer visualizer(std::make_unique<SyntheticMusic>());
  visualizer.ChangeSettings([](VisualizerSettings& s) { s.foregroundStyle = 17; s.backgroundStyle = 15; });
  constexpr int kFrames = 10000;
  const double cpu = CpuSeconds();
  for (int i = 0; i < kFrames; ++i) visualizer.RenderFrame();
  const double perFrame = (CpuSeconds() - cpu) / kFrames * 1e3;
  std::printf("visualizer frame (styles 17 over 15): %.3f ms CPU; at 66 frames/s %.1f %% of one core\n", perFrame,
              perFrame * 66 / 10);
  // As the live step asks for them: only the rows the keys sample.
  KeyboardLayout layout;
  DeviceFeatures features;
  const std::wstring data = std::filesystem::path(KESTREL_RUNTIME_DIR).wstring();
  LoadDeviceDescription(data, 101, ReadConfiguration(data).keyboards, features, layout);
  visualizer.SetSampledRows(LiveLightStep::MusicRows(layout));
  const double sampledCpu = CpuSeconds();
  for (int i = 0; i < kFrames; ++i) visualizer.RenderFrame();
  std::printf("  with only the rows the keys sample: %.3f ms CPU\n", (CpuSeconds() - sampledCpu) / kFrames * 1e3);
  visualizer.SetSampledColumns(LiveLightStep::MusicColumns(layout));
  const double cellsCpu = CpuSeconds();
  for (int i = 0; i < kFrames; ++i) visualizer.RenderFrame();
  std::printf("  with only the cells the keys sample (those rows, their columns): %.3f ms CPU\n",
              (CpuSeconds() - cellsCpu) / kFrames * 1e3);
}

void ScreenCaptureCost(const PrivateXServer& server) {
  auto capture = platform::ScreenCapture::Open();
  if (!capture) {
    std::printf("screen capture: cannot read the screen\n");
    return;
  }
  constexpr int kCaptures = 300;
  CellPicture cells;
  platform::ScreenPixels pixels;
  Clock::duration captureTime{}, reduceTime{};
  const double cpu = CpuSeconds();
  const double serverCpu = server.Pid() ? bench::ProcessCpuSeconds(server.Pid()) : 0.0;
  for (int i = 0; i < kCaptures; ++i) {
    const auto start = Clock::now();
    if (!capture->Capture(pixels)) return;
    const auto captured = Clock::now();
    ReduceScreen(pixels, cells);
    reduceTime += Clock::now() - captured;
    captureTime += captured - start;
  }
  const double ownCpu = (CpuSeconds() - cpu) / kCaptures * 1e3;
  const double total = Seconds(captureTime + reduceTime) / kCaptures * 1e3;
  std::printf("screen %dx%d: capture %.3f ms + reduction %.3f ms = %.3f ms a frame (goal <= 2 ms, ratio %.2f)\n",
              pixels.width, pixels.height, Seconds(captureTime) / kCaptures * 1e3,
              Seconds(reduceTime) / kCaptures * 1e3, total, total / 2.0);
  if (server.Pid()) {
    const double xCpu = (bench::ProcessCpuSeconds(server.Pid()) - serverCpu) / kCaptures * 1e3;
    std::printf("  CPU a frame: %.3f ms here + %.3f ms in the X server = %.3f ms (goal <= 2 ms, ratio %.2f)\n",
                ownCpu, xCpu, ownCpu + xCpu, (ownCpu + xCpu) / 2.0);
  }
}

constexpr unsigned kColoursMessage = 1700;

// The light page's picture: a window with the keyboard picture in live mode,
// showing the colours the worker hands over.
class PreviewWindow : public MDialog {
 public:
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override {
    if (msg == kColoursMessage && preview) {
      if (preview->OnColoursPosted()) ++shown;
      return 0;
    }
    if (msg == kColoursMessage && mailbox) {
      // The least a shown frame can cost: take the colours and put one
      // pixel on the screen through the same present path.
      if (mailbox->TakeInto(taken)) {
        const platform::Rect pixel{0, 0, 1, 1};
        const CRect client = GetPaintManager().GetClientRect();
        image.resize(static_cast<size_t>(client.Width()) * client.Height());
        GetNativeWindow()->PresentParts(reinterpret_cast<const uint8_t*>(image.data()), client.Width() * 4,
                                        client.Width(), client.Height(), &pixel, 1);
        ++shown;
      }
      return 0;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }
  LivePreview* preview = nullptr;
  LiveColourMailbox* mailbox = nullptr;
  std::vector<KeyColour> taken;
  std::vector<uint32_t> image;
  int shown = 0;
};

// What a run cost: CPU seconds (with the X server's share where a window
// shows the frames), the frames made and the wall time.
struct RunCost {
  double cpu = 0.0;
  int frames = 0;
  double wall = 1.0;
  // Of `cpu`, the X server's part (where it is counted).
  double serverCpu = 0.0;
  double Share() const { return cpu / wall * 100; }
  double ServerShare() const { return serverCpu / wall * 100; }
};

// CPU a frame of `run` above `floor`, in microseconds.
double MicrosAboveFloor(const RunCost& run, const RunCost& floor) {
  if (run.frames <= 0 || floor.frames <= 0) return 0.0;
  return (run.cpu / run.frames - floor.cpu / floor.frames) * 1e6;
}

// `capabilities`: music or screen.  `render`: the visualizer is on, so the
// worker's step makes a frame each tick (its thread stands by); otherwise
// one picture is made first and only the worker's step (sampling and
// streaming) is measured.  `preview`: the UI thread shows every frame on a
// keyboard picture in a real window (the X server's share is counted too);
// without it nothing is handed to the UI thread, as in the program when
// the light page is not shown.
// `seconds` long; `quiet` leaves the line of figures out (for the slices
// of an interleaved comparison).
RunCost LiveLightAtSixtyFrames(int capabilities, bool render, bool preview, pid_t xServer, int seconds = 10,
                               bool quiet = false) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrel-bench-live-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "db");
  SettingsStore store;
  if (!store.Open(folder.wstring() + L"/", L"Bench")) return {};
  KeyboardLayout layout;
  DeviceFeatures features;
  const std::wstring data = std::filesystem::path(KESTREL_RUNTIME_DIR).wstring();
  LoadDeviceDescription(data, 101, ReadConfiguration(data).keyboards, features, layout);
  DeviceLink link;
  link.AddDeviceEntry(0x1209, 0x4B01, L"", 101, 0, L"");
  link.OpenAll();
  link.SetEnabled(true);
  link.SetSelectedDeviceType(101);
  DeviceLinkTransport transport(link);
  SleepingPacer pacer;
  StoreProtocolSource source(store);
  ReportProtocol protocol(source, transport, pacer);

  Visualizer visualizer(std::make_unique<SyntheticMusic>());
  const bool music = capabilities & LightCapability::Music;
  ScreenLight screen(music ? ScreenLight::CaptureOpener([] { return nullptr; }) : ScreenLight::CaptureOpener{});
  LiveLightStep step(visualizer, screen);
  if (!music) {
    screen.Start(layout.GridColumns(), layout.GridRows());
    step.ShowSources(capabilities, true);
  } else if (render) {
    visualizer.SetEnabled(true);
    visualizer.Start();
  } else {
    visualizer.RenderFrame();
  }
  protocol.State().StreamStartPending = true;

  PreviewWindow window;
  std::unique_ptr<LiveColourMailbox> mailbox;
  std::unique_ptr<LivePreview> shown;
  if (preview) {
    if (!platform::OpenDisplay()) return {};
    const CRect rect(40, 40, 1140, 460);
    if (!window.Create(0, L"live light", platform::WS_POPUP | platform::WS_VISIBLE, 0, rect)) return {};
    auto* keyboard = static_cast<KeyboardCtrl*>(window.CreateControl(L"KeyboardCtrl", 72, CRect(20, 20, 1070, 400), L"", 1, 1));
    ShowLayout(*keyboard, layout);
    keyboard->SetKeyboardCtrlMode(kKeyboardModeMusic);
    mailbox = std::make_unique<LiveColourMailbox>(window.GetNativeWindow(), kColoursMessage);
    shown = std::make_unique<LivePreview>(*keyboard, *mailbox);
    window.preview = shown.get();
    for (int i = 0; i < 50; ++i) platform::PumpMessages(10);
  }

  std::atomic<int> frames{0};
  std::atomic<std::size_t> keys{0};
  const double cpu = CpuSeconds();
  const double serverCpu = xServer ? bench::ProcessCpuSeconds(xServer) : 0.0;
  const auto start = Clock::now();
  std::thread worker([&] {
    FrameClock clock(std::chrono::microseconds(16667));
    std::vector<KeyColour> colours;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
      step.Run(capabilities, layout, protocol, ProtocolInputs{}, colours);
      if (!colours.empty()) ++frames;
      keys = colours.size();
      if (mailbox) mailbox->DeliverReusing(colours);
      clock.WaitNext();
    }
    if (preview) platform::PostQuitMessage(0);
  });
  // The UI thread sleeps in the program's own loop until something comes.
  if (preview) platform::RunMessageLoop();
  worker.join();
  const double wall = Seconds(Clock::now() - start);
  double used = CpuSeconds() - cpu;
  // The X server's share: reading the screen, or showing the preview.
  const double serverUsed = xServer ? bench::ProcessCpuSeconds(xServer) - serverCpu : 0.0;
  const int previewFrames = window.shown;
  if (preview) window.DestroyWindow();
  visualizer.Stop();
  screen.Stop();
  link.CloseAll();
  store.Close();
  std::filesystem::remove_all(folder);
  const double fps = frames / wall;
  const char* what = music ? "music light" : "screen light";
  if (quiet) {
  } else if (preview) {
    std::printf("%s with the page's preview, %zu keys: %.1f frames/s streamed, %.1f shown; CPU %.2f %% of one core "
                "here + %.2f %% in the X server = %.2f %%\n",
                what, keys.load(), fps, previewFrames / wall, used / wall * 100, serverUsed / wall * 100,
                (used + serverUsed) / wall * 100);
  } else if (render) {
    std::printf("%s with no page showing it, %zu keys streamed: %.1f frames/s (goal >= 58, ratio %.2f); CPU %.2f %% "
                "of one core here + %.2f %% in the X server\n",
                what, keys.load(), fps, fps / 58.0, used / wall * 100, serverUsed / wall * 100);
  } else {
    std::printf("  of which the worker's step alone without making music frames (sampling, streaming with its "
                "pauses, simulator): %.1f frames/s, CPU %.2f %% of one core\n",
                fps, used / wall * 100);
  }
  return {used + serverUsed, frames.load(), wall};
}

// The light page's likeness of a built-in effect (a wave, every key
// changing every frame, the dearest of them) in a real window at 30 frames
// a second, driven by a timer of the window as in the program.  With
// `work` false the same timer wakes the window and nothing is drawn: the
// floor.
class EffectWindow : public MDialog {
 public:
  int OnTimer(unsigned id) override {
    if (id != 1) return 0;
    if (Clock::now() >= end) {
      KillTimer(1);
      platform::PostQuitMessage(0);
      return 0;
    }
    ++frames;
    if (!effect || !keyboard) return 0;
    effect->Frame(std::chrono::duration<double>(Clock::now() - start).count(), colours);
    // As the page does: only keys whose colour moved visibly are drawn.
    bool changed = false;
    for (const KeyColour& key : colours) {
      if (!EffectPreview::VisiblyDifferent(keyboard->GetKeyColor(key.code), key.rgb)) continue;
      keyboard->SetKeyColor(key.code, key.rgb);
      changed = true;
    }
    if (!changed) return 0;
    keyboard->ShowChangedKeys();
    // A whole repaint instead of the changed keys (no keyboard picture, as
    // when the skins were not built) measures another path altogether.
    if (keyboard->GetKeysLastShown() < 0) ++repainted;
    return 0;
  }
  int repainted = 0;
  EffectPreview* effect = nullptr;
  KeyboardCtrl* keyboard = nullptr;
  std::vector<KeyColour> colours;
  Clock::time_point start, end;
  int frames = 0;
};

RunCost EffectPreviewAtThirtyFrames(bool work, pid_t xServer) {
  KeyboardLayout layout;
  DeviceFeatures features;
  const std::wstring data = std::filesystem::path(KESTREL_RUNTIME_DIR).wstring();
  LoadDeviceDescription(data, 101, ReadConfiguration(data).keyboards, features, layout);
  if (!platform::OpenDisplay()) return {};
  EffectWindow window;
  if (!window.Create(0, L"effect", platform::WS_POPUP | platform::WS_VISIBLE, 0, CRect(40, 40, 1140, 460))) return {};
  EffectPreview effect;
  if (work) {
    auto* keyboard =
        static_cast<KeyboardCtrl*>(window.CreateControl(L"KeyboardCtrl", 72, CRect(20, 20, 1070, 400), L"", 1, 1));
    ShowLayout(*keyboard, layout);
    keyboard->SetKeyboardCtrlMode(kKeyboardModePreview);
    LightSetting wave;
    wave.mode = EffectPreview::Wave;
    wave.config_func = 0x27;
    wave.brightness = 4;
    wave.speed = 3;
    wave.colorful = 1;
    effect.SetLayout(layout);
    effect.SetEffect(wave, 101, features.brightness_max, features.speed_max);
    window.effect = &effect;
    window.keyboard = keyboard;
  }
  for (int i = 0; i < 50; ++i) platform::PumpMessages(10);
  constexpr int kSeconds = 10;
  const double cpu = CpuSeconds();
  const double serverCpu = xServer ? bench::ProcessCpuSeconds(xServer) : 0.0;
  window.start = Clock::now();
  window.end = window.start + std::chrono::seconds(kSeconds);
  window.SetTimer(1, 34);
  platform::RunMessageLoop();
  const double wall = Seconds(Clock::now() - window.start);
  const double serverUsed = xServer ? bench::ProcessCpuSeconds(xServer) - serverCpu : 0.0;
  const double used = CpuSeconds() - cpu + serverUsed;
  window.DestroyWindow();
  if (window.repainted > 1) {
    std::printf("  (%d of %d frames repainted the whole picture instead of the changed keys: are the skins built?)\n",
                window.repainted, window.frames);
  }
  return {used, window.frames, wall, serverUsed};
}

// The same wake-ups with no work in them: the worker's 60 ticks a second
// with the protocol's pacing of the eight stream chunks (a millisecond
// between reports: seven pauses, as the first chunk follows the tick's
// wait), and (with `preview`) a window woken by each frame's colours that
// puts one pixel on the screen.  No music is made, nothing is written to a keyboard and no key
// is drawn, so this is what any program with this pacing pays on this
// machine before doing anything; wake-ups cost far more in a virtual machine
// than on a desktop's own hardware.
RunCost PacingFloor(bool preview, pid_t xServer, int seconds = 10) {
  PreviewWindow window;
  std::unique_ptr<LiveColourMailbox> mailbox;
  if (preview) {
    if (!platform::OpenDisplay()) return {};
    if (!window.Create(0, L"floor", platform::WS_POPUP | platform::WS_VISIBLE, 0, CRect(40, 40, 1140, 460))) {
      return {};
    }
    mailbox = std::make_unique<LiveColourMailbox>(window.GetNativeWindow(), kColoursMessage);
    window.mailbox = mailbox.get();
    for (int i = 0; i < 50; ++i) platform::PumpMessages(10);
  }
  const double cpu = CpuSeconds();
  const double serverCpu = preview && xServer ? bench::ProcessCpuSeconds(xServer) : 0.0;
  const auto start = Clock::now();
  std::atomic<int> ticks{0};
  std::thread worker([&] {
    FrameClock clock(std::chrono::microseconds(16667));
    SleepingPacer pacer;
    std::vector<KeyColour> colours(87);
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
      for (int chunk = 1; chunk < 8; ++chunk) pacer.Pause(1);
      if (mailbox) mailbox->DeliverReusing(colours);
      if (colours.empty()) colours.resize(87);
      ++ticks;
      clock.WaitNext();
    }
    if (preview) platform::PostQuitMessage(0);
  });
  // The UI thread sleeps in the program's own loop until something comes.
  if (preview) platform::RunMessageLoop();
  worker.join();
  const double wall = Seconds(Clock::now() - start);
  const double used = CpuSeconds() - cpu;
  const double serverUsed = preview && xServer ? bench::ProcessCpuSeconds(xServer) - serverCpu : 0.0;
  if (preview) window.DestroyWindow();
  return {used + serverUsed, ticks.load(), wall};
}

// The machine's load average over the last minute, as /proc/loadavg gives it.
std::string LoadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (!file) return "?";
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, file) != nullptr;
  std::fclose(file);
  if (!read) return "?";
  std::string all(text);
  return all.substr(0, all.find(' '));
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// What the interleaved slices gave: the floor a frame and the work above
// it, each slice pair on its own.
struct Interleaved {
  std::vector<double> floorMicros;
  std::vector<double> aboveMicros;
};

// The floor and the measured run in short slices one after the other, so
// that a change of the machine's load (other programs on a shared machine)
// falls on both alike; each slice pair gives its own difference.  The
// order swaps every pair, so that a load that keeps rising or falling does
// not always favour the same side.
Interleaved InterleaveWithFloor(int pairs, const std::function<RunCost()>& floor,
                                const std::function<RunCost()>& run) {
  Interleaved result;
  for (int pair = 0; pair < pairs; ++pair) {
    RunCost floorCost, runCost;
    if (pair % 2 == 0) {
      floorCost = floor();
      runCost = run();
    } else {
      runCost = run();
      floorCost = floor();
    }
    result.floorMicros.push_back(floorCost.cpu / std::max(1, floorCost.frames) * 1e6);
    result.aboveMicros.push_back(MicrosAboveFloor(runCost, floorCost));
  }
  return result;
}

void PrintInterleaved(const char* what, const Interleaved& slices, double goal) {
  const auto [low, high] = std::minmax_element(slices.aboveMicros.begin(), slices.aboveMicros.end());
  std::printf("  %s: median %.1f us a frame above the floor (spread %.1f to %.1f over %zu slice pairs", what,
              Median(slices.aboveMicros), *low, *high, slices.aboveMicros.size());
  if (goal > 0) {
    std::printf("; goal <= %.0f us, ratio %.2f)\n", goal, Median(slices.aboveMicros) / goal);
  } else {
    std::printf(")\n");
  }
  std::printf("    slices:");
  for (std::size_t i = 0; i < slices.aboveMicros.size(); ++i) {
    std::printf(" %.1f", slices.aboveMicros[i]);
  }
  std::printf(" us above floors of");
  for (const double floor : slices.floorMicros) std::printf(" %.1f", floor);
  std::printf(" us a frame\n");
}

// Music light with no page showing it against the bare pacing, in
// alternating slices of two seconds.
void MusicAboveFloorInterleaved(int pairs) {
  constexpr int kSliceSeconds = 2;
  const std::string loadBefore = LoadAverage();
  const Interleaved slices = InterleaveWithFloor(
      pairs, [] { return PacingFloor(false, 0, kSliceSeconds); },
      [] { return LiveLightAtSixtyFrames(LightCapability::Music, true, false, 0, kSliceSeconds, true); });
  std::printf("pacing floor: the worker's 60 ticks a second with the stream's seven 1 ms pauses a frame and no "
              "work (no music, no reports, no keys): median %.1f us a frame; %d slices of %d s each, interleaved "
              "with the music light's; load average %s before, %s after\n",
              Median(slices.floorMicros), pairs, kSliceSeconds, loadBefore.c_str(), LoadAverage().c_str());
  PrintInterleaved("music light with no page showing it (the virtual keyboard's decoding in this process "
                   "included)", slices, 60.0);
}

// Pauses that return at once: the music step's own work, frame after
// frame, with none of the protocol's waits.
class NoPauses final : public ProtocolPacer {
 public:
  void Pause(int) override {}
  void PauseAfter(TimePoint, int) override {}
};

// A keyboard that takes every report and looks at none: what the step costs
// without the virtual keyboard's decoding (which runs in this process).
class TakingTransport final : public ReportTransport {
 public:
  bool WriteReport(const HidReport&) override { return true; }
  bool WriteStreamReport(const HidReport&) override { return true; }
  bool WritePayload(const HidPayload&, int) override { return true; }
  bool SendFeature(const HidReport&) override { return true; }
  bool QueryFeature(std::uint8_t*) override { return true; }
};

// The worker's music step (a music frame made, its keys sampled, the frame
// streamed) run back to back without pauses: the CPU a frame of the work
// alone, steadier than figures taken between sleeps, though warmer in the
// caches than a frame after a 16 ms wait.  `decoded`: the reports go to
// the virtual keyboard; otherwise to a keyboard that takes them unread.
// The worker's music step on a store and keyboard of its own: `decoded`,
// the reports go to the virtual keyboard; otherwise to a keyboard that
// takes them unread.  `ready` is false when the store could not be opened.
struct MusicStepRig {
  MusicStepRig(const char* name, bool decoded, ProtocolPacer& pacer)
      : folder(std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))),
        source(store),
        keyboard(link),
        protocol(source, decoded ? static_cast<ReportTransport&>(keyboard) : taking, pacer),
        visualizer(std::make_unique<SyntheticMusic>()),
        screen(ScreenLight::CaptureOpener([] { return nullptr; })),
        step(visualizer, screen) {
    std::filesystem::create_directories(folder / "db");
    ready = store.Open(folder.wstring() + L"/", L"Bench");
    const std::wstring data = std::filesystem::path(KESTREL_RUNTIME_DIR).wstring();
    DeviceFeatures features;
    LoadDeviceDescription(data, 101, ReadConfiguration(data).keyboards, features, layout);
    link.AddDeviceEntry(0x1209, 0x4B01, L"", 101, 0, L"");
    link.OpenAll();
    link.SetEnabled(true);
    link.SetSelectedDeviceType(101);
    visualizer.SetEnabled(true);
    protocol.State().StreamStartPending = true;
  }
  ~MusicStepRig() {
    link.CloseAll();
    store.Close();
    std::filesystem::remove_all(folder);
  }
  MusicStepRig(const MusicStepRig&) = delete;
  MusicStepRig& operator=(const MusicStepRig&) = delete;
  void Run(std::vector<KeyColour>& colours) {
    step.Run(LightCapability::Music, layout, protocol, ProtocolInputs{}, colours);
  }

  std::filesystem::path folder;
  SettingsStore store;
  StoreProtocolSource source;
  KeyboardLayout layout;
  DeviceLink link;
  DeviceLinkTransport keyboard;
  TakingTransport taking;
  ReportProtocol protocol;
  Visualizer visualizer;
  ScreenLight screen;
  LiveLightStep step;
  bool ready = false;
};

double MusicStepWithoutPauses(bool decoded) {
  NoPauses pacer;
  MusicStepRig rig("kestrel-bench-step-", decoded, pacer);
  if (!rig.ready) return 0.0;
  std::vector<KeyColour> colours;
  for (int i = 0; i < 100; ++i) rig.Run(colours);
  constexpr int kFrames = 20000;
  const double cpu = CpuSeconds();
  for (int i = 0; i < kFrames; ++i) rig.Run(colours);
  const double micros = (CpuSeconds() - cpu) / kFrames * 1e6;
  return colours.empty() ? 0.0 : micros;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Sleeps as the worker's pacer does and keeps the CPU its pauses take
// (going into the sleeps and coming out of them), so that the step's own
// work can be told apart from the pacing.
class PausesApart final : public ProtocolPacer {
 public:
  void Pause(int milliseconds) override {
    const double before = ThreadCpuSeconds();
    m_sleeping.Pause(milliseconds);
    inPauses += ThreadCpuSeconds() - before;
  }
  void PauseAfter(TimePoint lastReport, int milliseconds) override {
    const double before = ThreadCpuSeconds();
    m_sleeping.PauseAfter(lastReport, milliseconds);
    inPauses += ThreadCpuSeconds() - before;
  }
  double inPauses = 0.0;

 private:
  SleepingPacer m_sleeping;
};

// The music step at the worker's 60 frames a second with its real pauses,
// each frame's own CPU taken on the worker's thread around the step with
// the pauses' share left out: the work as it runs between sleeps (caches
// cooled by them), without the wake-ups the pacing floor stands for.
// Gives the median and quartiles of the frames, in microseconds.
std::array<double, 3> MusicWorkBetweenSleeps(bool decoded, int seconds) {
  PausesApart pacer;
  MusicStepRig rig("kestrel-bench-work-", decoded, pacer);
  if (!rig.ready) return {};
  std::vector<double> frames;
  std::thread worker([&] {
    FrameClock clock(std::chrono::microseconds(16667));
    std::vector<KeyColour> colours;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
      const double before = ThreadCpuSeconds();
      const double paused = pacer.inPauses;
      rig.Run(colours);
      frames.push_back((ThreadCpuSeconds() - before - (pacer.inPauses - paused)) * 1e6);
      clock.WaitNext();
    }
  });
  worker.join();
  if (frames.size() < 4) return {};
  std::sort(frames.begin(), frames.end());
  const auto at = [&](double share) { return frames[static_cast<std::size_t>(share * (frames.size() - 1))]; };
  return {at(0.5), at(0.25), at(0.75)};
}

void MusicStepFigures() {
  const double decoded = MusicStepWithoutPauses(true);
  const double taken = MusicStepWithoutPauses(false);
  std::printf("music step without its pauses, back to back: %.1f us CPU a frame with the virtual keyboard's "
              "decoding, %.1f us with the reports taken unread (the decoding: %.1f us)\n",
              decoded, taken, decoded - taken);
  const auto work = MusicWorkBetweenSleeps(true, 10);
  const auto workTaken = MusicWorkBetweenSleeps(false, 10);
  std::printf("music step between its sleeps at 60 frames/s, its pauses left out: median %.1f us CPU a frame "
              "(quartiles %.1f to %.1f) with the virtual keyboard's decoding, %.1f us (%.1f to %.1f) with the "
              "reports taken unread\n",
              work[0], work[1], work[2], workTaken[0], workTaken[1], workTaken[2]);
}

}  // namespace

// With the argument "preview" only the music light with the preview runs,
// with "music" only the music light with no page showing it, with
// "musicstep" only the music step's own work without pauses, with "effect"
// only the built-in effect's likeness (for a profiler), with "musicfloor"
// only the music light with no page showing it against the floor, in
// interleaved slices (to compare builds side by side; a second argument
// gives the number of slice pairs, 6 unless said).
int main(int argc, char** argv) {
  // Each figure shows as soon as it is known, also through a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!SimulatorLoaded()) {
    setenv("LD_PRELOAD", KESTREL_VIRTUAL_KEYBOARD, 1);
    execv("/proc/self/exe", argv);
    std::perror("bench_live_light: cannot start again with the virtual keyboard");
    return 1;
  }
  PrivateXServer server;
  if (!std::getenv("DISPLAY") && !server.Start()) {
    std::printf("no X server\n");
    return 1;
  }
  const bool previewOnly = argc > 1 && std::string(argv[1]) == "preview";
  if (previewOnly) {
    LiveLightAtSixtyFrames(LightCapability::Music, true, true, server.Pid());
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "music") {
    LiveLightAtSixtyFrames(LightCapability::Music, true, false, 0);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "musicfloor") {
    // More pairs narrow the median on a busy machine.
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 6;
    MusicAboveFloorInterleaved(std::max(1, pairs));
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "musicstep") {
    MusicStepFigures();
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "effect") {
    const RunCost effect = EffectPreviewAtThirtyFrames(true, server.Pid());
    std::printf("built-in effect likeness: %.2f %% of one core with the X server\n", effect.Share());
    // Where it goes: this process and the X server, and what the window's
    // timer costs with nothing drawn.
    const RunCost timer = EffectPreviewAtThirtyFrames(false, server.Pid());
    std::printf("  %.2f %% here + %.2f %% in the X server at %.1f frames/s; the window's timer alone %.2f %% "
                "(%.2f %% here + %.2f %% in the X server)\n",
                effect.Share() - effect.ServerShare(), effect.ServerShare(), effect.frames / effect.wall,
                timer.Share(), timer.Share() - timer.ServerShare(), timer.ServerShare());
    return 0;
  }
  VisualizerFrameCost();
  ScreenCaptureCost(server);
  MusicAboveFloorInterleaved(6);
  LiveLightAtSixtyFrames(LightCapability::Music, true, false, 0);
  const RunCost floor = PacingFloor(false, 0);
  std::printf("pacing floor: the same wake-ups with no work (60 ticks and 420 pauses a second): %.2f %% of one "
              "core, %.1f us a frame\n", floor.Share(), floor.cpu / std::max(1, floor.frames) * 1e6);
  LiveLightAtSixtyFrames(LightCapability::Music, false, false, 0);
  MusicStepFigures();
  const RunCost screen = LiveLightAtSixtyFrames(LightCapability::Screen, true, false, server.Pid());
  std::printf("  screen light with no page showing it (with the X server's share): %.1f us a frame above the floor\n",
              MicrosAboveFloor(screen, floor));
  const RunCost shownFloor = PacingFloor(true, server.Pid());
  std::printf("pacing floor with a window putting one pixel on the screen a frame: %.2f %% of one core with the X "
              "server, %.1f us a frame\n", shownFloor.Share(), shownFloor.cpu / std::max(1, shownFloor.frames) * 1e6);
  const RunCost shown = LiveLightAtSixtyFrames(LightCapability::Music, true, true, server.Pid());
  std::printf("  music light with the page's preview: %.1f us a frame above the floor (goal <= 150 us, ratio "
              "%.2f)\n", MicrosAboveFloor(shown, shownFloor), MicrosAboveFloor(shown, shownFloor) / 150.0);
  const RunCost effectFloor = EffectPreviewAtThirtyFrames(false, server.Pid());
  const RunCost effect = EffectPreviewAtThirtyFrames(true, server.Pid());
  std::printf("built-in effect likeness (wave) at %.1f frames/s: CPU %.2f %% of one core with the X server (goal "
              "<= 1 %%, ratio %.2f); the window's timer alone %.2f %%; %.1f us a frame above that\n",
              effect.frames / effect.wall, effect.Share(), effect.Share() / 1.0, effectFloor.Share(),
              MicrosAboveFloor(effect, effectFloor));
  return 0;
}
