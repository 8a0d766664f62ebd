#include "app/MacroRecording.h"

#include "model/VirtualKeys.h"
#include "platform/WindowMessages.h"

MacroRecording::MacroRecording(platform::MessageTarget& window, uint32_t message, platform::WindowHandle grabWindow,
                               const platform::KeyNameSource& names, MacroRecorder::Clock clock)
    : m_window(window), m_message(message), m_grabWindow(grabWindow), m_names(names), m_recorder(std::move(clock)) {}

MacroRecording::~MacroRecording() { Stop(); }

RuleResult MacroRecording::Start(int storedContentEvents, int maximum, int delayMode, int fixedDelay) {
  if (m_recorder.State() == RecorderState::CapturingKey) EndKeyCapture();
  if (storedContentEvents >= maximum) return RuleResult::Refused(kMacroFullText, kMacroFullTitle);
  if (!m_recorder.Start(storedContentEvents, maximum, delayMode, fixedDelay)) return RuleResult::Failed();
  // Without a capture (no XInput 2) the recording simply receives no keys.
  m_capture = platform::StartKeyCapture(m_window, m_message, platform::KeyCaptureMode::Exclusive, m_grabWindow);
  return RuleResult::Done();
}

void MacroRecording::Stop() {
  m_capture.reset();
  m_recorder.Stop();
}

MacroRecording::Outcome MacroRecording::OnCaptureMessage(uintptr_t wParam, intptr_t lParam,
                                                         RecordedEventSink& sink) {
  // Messages of a capture that has ended (still queued when it went) are
  // not this recording's.
  if (!m_capture || platform::CapturedSerial(lParam) != m_capture->Serial()) return Outcome::Continue;
  if (wParam == platform::kKeyCaptureLost) {
    // A lost shared capture changes nothing for the key field.
    if (!IsRecording()) return Outcome::Continue;
    Stop();
    return Outcome::Lost;
  }
  // The grab keeps every key from the window, so the stop button cannot be
  // reached with Tab.  Pause ends the recording instead of being recorded:
  // Escape, Enter and Tab are keys macros are made of, Pause hardly ever.
  const bool down = wParam == platform::WM_KEYDOWN || wParam == platform::WM_SYSKEYDOWN;
  if (IsRecording() && down && platform::CapturedVirtualKey(lParam) == VirtualKey::Pause) {
    Stop();
    return Outcome::Finished;
  }
  const auto result = m_recorder.OnKey(static_cast<int>(wParam), platform::CapturedVirtualKey(lParam), m_names, sink);
  switch (result) {
    case MacroRecorder::KeyResult::MaximumReached:
      Stop();
      return Outcome::Full;
    case MacroRecorder::KeyResult::Captured:
      return Outcome::Captured;
    default:
      return Outcome::Continue;
  }
}

bool MacroRecording::BeginKeyCapture() {
  if (!m_recorder.BeginKeyCapture()) return false;
  m_capture = platform::StartKeyCapture(m_window, m_message, platform::KeyCaptureMode::Shared, 0);
  return true;
}

void MacroRecording::EndKeyCapture() {
  if (m_recorder.State() != RecorderState::CapturingKey) return;
  m_capture.reset();
  m_recorder.EndKeyCapture();
}
