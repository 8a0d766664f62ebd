#pragma once
// The screen light: a capture thread reads the screen (platform
// ScreenCapture), reduces it to 18 x 6 colours (ScreenReduction.h) and keeps
// one colour per cell of the keyboard's light grid.  It captures only when
// the worker has asked for a new picture (once per worker tick), so nothing
// is captured that nobody reads.  Where the screen cannot be read (no X
// server, or XWayland, whose root window stays black) it says so instead of
// offering black.
//
// On a Wayland desktop (or where the X screen reads black) the screen comes
// from the desktop's screen cast, opened when the light is enabled and
// closed when it is disabled, so that nothing is shared while another mode
// is shown.  When the user refuses the desktop's question or the cast ends
// (the monitor or PipeWire gone, the sharing stopped from the desktop), or
// there is no screen cast to ask for, the light stands down until it is
// enabled again, and the handler given to SetEndedHandler hears of it once.
//
// Thread rules: every operation may be called from any thread; the capture
// and its X connection or screen cast live on the capture thread.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "lighting/ScreenReduction.h"

enum class ScreenLightState {
  NotStarted,
  Waiting,
  Capturing,
  NoScreen,
  Uncapturable,
  Asking,   // the desktop is asking the user whether to share the screen
  Refused,  // the user said no
  Lost,     // the screen cast ended
};

class ScreenLight {
 public:
  static constexpr int kRowsPerColumn = 8;
  static constexpr int kColumnLimit = 32;

  using CaptureOpener = std::function<std::unique_ptr<platform::ScreenCapture>()>;
  // Opens the desktop's screen cast; asks `giveUp` now and then while the
  // user is being asked.
  using CastOpener = std::function<std::unique_ptr<platform::ScreenCapture>(
      const std::function<bool()>& giveUp, platform::PortalCaptureResult& result)>;
  using EndedHandler = std::function<void(ScreenLightState)>;

  // `opener` makes the capture on the capture thread; by default the
  // screen of $DISPLAY.  `castOpener` opens the screen cast where the X
  // screen cannot be read (a Wayland session, or XWayland); by default
  // the portal's, asked afresh each time.
  explicit ScreenLight(CaptureOpener opener = {}, CastOpener castOpener = {});
  ~ScreenLight();
  ScreenLight(const ScreenLight&) = delete;
  ScreenLight& operator=(const ScreenLight&) = delete;

  // Takes the light grid's size and starts the capture thread, once; later
  // calls only take the size.  Nothing happens for an empty grid.
  void Start(int columns, int rows);
  void Stop();
  // Called on the capture thread with Refused, Lost or Uncapturable (no
  // screen cast to be had); set before Start.
  void SetEndedHandler(EndedHandler handler) { m_ended = std::move(handler); }

  void SetEnabled(bool enabled);
  bool Enabled() const { return m_enabled.load(); }
  // Asks for one capture; the worker calls it each tick it shows the colours.
  void RequestCapture();

  // Colour of grid cell (column, row) from the last capture, Windows RGB.
  std::uint32_t CellColour(int column, int row) const;
  ScreenLightState State() const { return m_state.load(); }
  int CapturesTaken() const { return m_captures.load(); }

  // One capture on the caller's thread with `capture` (what the capture
  // thread does for each request).  False when the screen was not read.
  bool CaptureWith(platform::ScreenCapture& capture);

 private:
  void Run();
  // Captures from the screen cast, opening it first; with `lock` held.
  void CaptureCast(std::unique_lock<std::mutex>& lock, std::unique_ptr<platform::ScreenCapture>& cast);

  CaptureOpener m_opener;
  CastOpener m_castOpener;
  EndedHandler m_ended;
  bool m_stoodDown = false;  // refused or lost since last enabled
  int m_enabledTimes = 0;
  std::array<std::atomic<std::uint32_t>, kColumnLimit * kRowsPerColumn> m_cells{};
  std::atomic<int> m_columns{0};
  std::atomic<int> m_rows{0};
  std::atomic<ScreenLightState> m_state{ScreenLightState::NotStarted};
  std::atomic<int> m_captures{0};
  std::atomic<bool> m_enabled{false};

  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  bool m_requested = false;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
};
