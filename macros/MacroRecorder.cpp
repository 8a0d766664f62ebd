#include "macros/MacroRecorder.h"

#include <algorithm>
#include <chrono>


std::int64_t MacroRecorder::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

MacroRecorder::MacroRecorder(Clock clock) : m_clock(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

bool MacroRecorder::Start(int storedContentEvents, int maximum, int delayMode, int fixedDelay) {
  if (m_state != RecorderState::Idle || storedContentEvents >= maximum) return false;
  m_eventCount = storedContentEvents;
  m_maximum = maximum;
  m_delayMode = delayMode;
  m_fixedDelay = delayMode == DelayType::Fixed ? std::clamp(fixedDelay, 0, kMaxRecordedDelay) : 10;
  m_lastEventTime.reset();
  // A key still down from before the start (the one that clicked Start
  // through a shortcut, or one held when the last recording ended) would
  // otherwise swallow its next press as a repeat.
  m_heldKeys.clear();
  m_state = RecorderState::Recording;
  return true;
}

void MacroRecorder::Stop() {
  m_state = RecorderState::Idle;
  m_lastEventTime.reset();
}

bool MacroRecorder::BeginKeyCapture() {
  if (m_state == RecorderState::Recording) return false;
  m_captured = NamedKey{};
  m_state = RecorderState::CapturingKey;
  return true;
}

void MacroRecorder::EndKeyCapture() {
  if (m_state == RecorderState::CapturingKey) m_state = RecorderState::Idle;
}

MacroRecorder::KeyResult MacroRecorder::OnKey(int message, int virtualKey, const platform::KeyNameSource& names,
                                              RecordedEventSink& sink) {
  if (m_state == RecorderState::Idle || virtualKey == 0) return KeyResult::Ignored;
  const bool down = message == HookMessage::KeyDown || message == HookMessage::SysKeyDown;
  const bool up = message == HookMessage::KeyUp || message == HookMessage::SysKeyUp;
  if (!down && !up) return KeyResult::Ignored;

  if (m_state == RecorderState::CapturingKey) {
    m_captured = VirtualKeyNameForRawInput(virtualKey, names);
    return KeyResult::Captured;
  }

  // The key comes by position, so there is no keypad correction left to do
  // here (scan code 0, flags 0); the rule still folds side-less modifiers.
  const std::optional<NamedKey> key = VirtualKeyNameForHook(virtualKey, 0, 0, message, names);
  if (!key) return KeyResult::Ignored;
  if (down) {
    if (!m_heldKeys.insert(key->virtual_key).second) return KeyResult::Ignored;
  } else if (m_heldKeys.erase(key->virtual_key) == 0) {
    // A second release of the same key, or the release of a key pressed
    // before recording started: neither has a press in this macro.
    return KeyResult::Ignored;
  }
  Record(*key, down ? MacroEventType::Press : MacroEventType::Release, sink);
  if (m_eventCount >= m_maximum) {
    Stop();
    return KeyResult::MaximumReached;
  }
  return KeyResult::Recorded;
}

void MacroRecorder::Record(const NamedKey& key, int type, RecordedEventSink& sink) {
  const std::int64_t now = m_clock();
  const std::int64_t elapsed =
      m_lastEventTime ? std::clamp<std::int64_t>(now - *m_lastEventTime, 0, kMaxRecordedDelay) : 0;
  m_lastEventTime = now;
  int delay = 0;
  if (m_delayMode == DelayType::Fixed) {
    delay = m_fixedDelay;
  } else if (m_delayMode == DelayType::Recorded) {
    delay = static_cast<int>(elapsed);
  }
  if (delay != 0) sink.SetLastEventDelay(delay);
  sink.AppendEvent(key.name, type, key.virtual_key, 0);
  ++m_eventCount;
}
