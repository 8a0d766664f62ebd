#pragma once
// Turns live key presses and releases into macro events: one press per hold
// (a held key repeats its press, and raw key sources can repeat a release),
// the time since the previous event as that event's delay by the delay mode
// (recorded and capped at 31 s, none, or one fixed delay), and the macro's
// event maximum, which ends the recording.  It also serves the key field's
// one-key capture.  Where the keys come from (platform/KeyCapture.h) and
// where the events go (the page's event list) are outside it.
//
// UI thread only: it is fed from the window's message handler.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "macros/MacroRules.h"
#include "model/VirtualKeyName.h"

namespace platform {
class KeyNameSource;
}

// The message the recorder refuses a full macro with, and ends a recording
// that reached the maximum with.
constexpr int kMacroFullText = 369;
constexpr int kMacroFullTitle = 370;

// Where recorded events go, in order: the page's event list.
class RecordedEventSink {
 public:
  virtual ~RecordedEventSink() = default;
  // Gives the list's last event (when it has one) its delay: the time until
  // the event about to be appended.
  virtual void SetLastEventDelay(int delayMs) = 0;
  virtual void AppendEvent(const std::wstring& name, int type, int virtualKey, int delayMs) = 0;
};

enum class RecorderState { Idle = 0, Recording = 1, CapturingKey = 2 };

class MacroRecorder {
 public:
  // Milliseconds of a monotonic clock; tests pass their own.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SteadyMilliseconds();

  explicit MacroRecorder(Clock clock = SteadyMilliseconds);

  // `storedContentEvents`: what the macro already holds (CountContentEvents);
  // `delayMode`: DelayType::Recorded, None or Fixed.  False, with nothing
  // changed, when the macro is already full (kMacroFullText) or the recorder
  // is not idle.
  bool Start(int storedContentEvents, int maximum, int delayMode, int fixedDelay);
  // Back to idle from recording or capturing.
  void Stop();
  RecorderState State() const { return m_state; }
  int EventCount() const { return m_eventCount; }
  int Maximum() const { return m_maximum; }

  enum class KeyResult {
    Ignored,         // not a key message, no key, a repeated press or release, or idle
    Recorded,        // one event appended
    MaximumReached,  // one event appended and the macro is full: the recorder is idle again
    Captured,        // capturing for the key field: CapturedKey() names the key
  };
  // One key message: `message` is WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or
  // WM_SYSKEYUP (HookMessage), `virtualKey` the key by its position
  // (platform::VirtualKeyFromKeyPosition, which already tells the keypad's
  // keys from the navigation block whatever Num Lock says).
  KeyResult OnKey(int message, int virtualKey, const platform::KeyNameSource& names, RecordedEventSink& sink);

  // The key field's capture: the next keys are named, not recorded.
  bool BeginKeyCapture();
  void EndKeyCapture();
  const NamedKey& CapturedKey() const { return m_captured; }

 private:
  void Record(const NamedKey& key, int type, RecordedEventSink& sink);

  Clock m_clock;
  RecorderState m_state = RecorderState::Idle;
  int m_delayMode = 1;
  int m_fixedDelay = 10;
  int m_eventCount = 0;
  int m_maximum = 0;
  std::optional<std::int64_t> m_lastEventTime;  // none before the first event
  std::set<int> m_heldKeys;
  NamedKey m_captured;
};
