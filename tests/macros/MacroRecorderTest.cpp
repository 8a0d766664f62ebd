// The recorder's rules on scripted key messages: one press per hold and one
// release, delays by mode with the 31 s cap, the event maximum, and the key
// field's capture.  Keys arrive as the capture delivers them (by position).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/MacroRecorder.h"
#include "platform/KeyNameSource.h"
#include "platform/VirtualKeys.h"

namespace {

// Names every key "K<virtual key>", so a test sees which key was named.
class NumberNames : public platform::KeyNameSource {
 public:
  int ScanCode(int virtualKey) const override { return virtualKey; }
  std::wstring KeyName(int scanCode, bool) const override { return L"K" + std::to_wstring(scanCode); }
};

struct Event {
  std::wstring name;
  int type;
  int value;
  int delay;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << "{" << std::string(e.name.begin(), e.name.end()) << ", " << e.type << ", " << e.value << ", "
             << e.delay << "}";
}

class EventList : public RecordedEventSink {
 public:
  void SetLastEventDelay(int delayMs) override {
    if (!events.empty()) events.back().delay = delayMs;
  }
  void AppendEvent(const std::wstring& name, int type, int virtualKey, int delayMs) override {
    events.push_back({name, type, virtualKey, delayMs});
  }
  std::vector<Event> events;
};

constexpr int kDown = HookMessage::KeyDown;
constexpr int kUp = HookMessage::KeyUp;
constexpr int kSysDown = HookMessage::SysKeyDown;
constexpr int kSysUp = HookMessage::SysKeyUp;
constexpr int kPress = MacroEventType::Press;
constexpr int kRelease = MacroEventType::Release;

struct Key {
  int message;
  int virtualKey;
  std::int64_t at = 0;  // clock time of the message, ms
};

struct Fixture {
  std::int64_t now = 1'000'000;
  MacroRecorder recorder{[this] { return now; }};
  NumberNames names;
  EventList list;

  std::vector<MacroRecorder::KeyResult> Feed(const std::vector<Key>& keys) {
    std::vector<MacroRecorder::KeyResult> results;
    for (const Key& key : keys) {
      now += key.at;
      results.push_back(recorder.OnKey(key.message, key.virtualKey, names, list));
    }
    return results;
  }
};

TEST(MacroRecorder, KeySequencesGiveOnePressPerHoldAndOneRelease) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<Event> expected;
  };
  const Case cases[] = {
      {"held key repeats its press, raw source repeats its release",
       {{kDown, 'A'}, {kDown, 'A'}, {kDown, 'A'}, {kUp, 'A'}, {kUp, 'A'}},
       {{L"K65", kPress, 'A', 0}, {L"K65", kRelease, 'A', 0}}},
      {"two keys overlapping keep their order",
       {{kDown, VirtualKey::LeftShift}, {kDown, 'B'}, {kDown, 'B'}, {kUp, 'B'}, {kUp, VirtualKey::LeftShift}},
       {{L"Shift", kPress, 160, 0}, {L"K66", kPress, 'B', 0}, {L"K66", kRelease, 'B', 0},
        {L"Shift", kRelease, 160, 0}}},
      {"a release whose press came before the start is not recorded",
       {{kUp, 'C'}, {kDown, 'D'}, {kUp, 'D'}},
       {{L"K68", kPress, 'D', 0}, {L"K68", kRelease, 'D', 0}}},
      {"Alt-held keys (system messages) count as presses and releases",
       {{kSysDown, VirtualKey::LeftMenu}, {kSysUp, VirtualKey::LeftMenu}},
       {{L"Alt", kPress, 164, 0}, {L"Alt", kRelease, 164, 0}}},
      {"side-less modifiers fold to their left keys",
       {{kDown, VirtualKey::Control}, {kUp, VirtualKey::Control}},
       {{L"Ctrl", kPress, 162, 0}, {L"Ctrl", kRelease, 162, 0}}},
      {"keypad keys by position stay keypad keys; keypad Enter is 108",
       {{kDown, VirtualKey::Numpad7}, {kUp, VirtualKey::Numpad7}, {kDown, VirtualKey::Separator}},
       {{L"K103", kPress, 103, 0}, {L"K103", kRelease, 103, 0}, {L"K108", kPress, 108, 0}}},
      {"Escape is recorded like any key",
       {{kDown, VirtualKey::Escape}, {kUp, VirtualKey::Escape}},
       {{L"K27", kPress, 27, 0}, {L"K27", kRelease, 27, 0}}},
      {"other messages and key 0 record nothing",
       {{0x102, 'E'}, {kDown, 0}, {kUp, 0}},
       {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.recorder.Start(0, kMaxMacroEvents, DelayType::None, 10));
    f.Feed(c.keys);
    EXPECT_EQ(f.list.events, c.expected) << c.what;
  }
}

TEST(MacroRecorder, DelaysFollowTheModeWithTheCap) {
  // Four events: A down, 120 ms, A up, 40 s, B down, 5 ms, B up.
  const std::vector<Key> keys = {{kDown, 'A', 0}, {kUp, 'A', 120}, {kDown, 'B', 40'000}, {kUp, 'B', 5}};
  struct Case {
    int mode;
    int fixed;
    std::vector<int> delays;
  };
  const Case cases[] = {
      {DelayType::Recorded, 50, {120, kMaxRecordedDelay, 5, 0}},
      {DelayType::None, 50, {0, 0, 0, 0}},
      {DelayType::Fixed, 50, {50, 50, 50, 0}},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.recorder.Start(0, kMaxMacroEvents, c.mode, c.fixed));
    f.Feed(keys);
    std::vector<int> delays;
    for (const Event& e : f.list.events) delays.push_back(e.delay);
    EXPECT_EQ(delays, c.delays) << "mode " << c.mode;
  }
}

TEST(MacroRecorder, FirstDelayCountsFromTheFirstEventOfEachRecording) {
  Fixture f;
  ASSERT_TRUE(f.recorder.Start(0, kMaxMacroEvents, DelayType::Recorded, 10));
  f.Feed({{kDown, 'A', 0}, {kUp, 'A', 30}});
  f.recorder.Stop();
  // A second recording appended to the same list: the time between the
  // recordings is no delay of the macro.
  ASSERT_TRUE(f.recorder.Start(2, kMaxMacroEvents, DelayType::Recorded, 10));
  f.Feed({{kDown, 'B', 9'000}, {kUp, 'B', 70}});
  ASSERT_EQ(f.list.events.size(), 4u);
  EXPECT_EQ(f.list.events[0].delay, 30);
  EXPECT_EQ(f.list.events[1].delay, 0);
  EXPECT_EQ(f.list.events[2].delay, 70);
}

TEST(MacroRecorder, HeldKeyAtStopDoesNotSwallowTheNextRecordingsPress) {
  Fixture f;
  ASSERT_TRUE(f.recorder.Start(0, kMaxMacroEvents, DelayType::None, 10));
  f.Feed({{kDown, 'A'}});
  f.recorder.Stop();
  ASSERT_TRUE(f.recorder.Start(1, kMaxMacroEvents, DelayType::None, 10));
  f.Feed({{kUp, 'A'}, {kDown, 'A'}, {kUp, 'A'}});
  ASSERT_EQ(f.list.events.size(), 3u);
  EXPECT_EQ(f.list.events[1], (Event{L"K65", kPress, 'A', 0}));
  EXPECT_EQ(f.list.events[2], (Event{L"K65", kRelease, 'A', 0}));
}

TEST(MacroRecorder, MaximumRefusesAFullMacroAndEndsARecordingThatFillsIt) {
  for (const int maximum : {kMaxMacroEvents, kMaxMacroEventsSignature}) {
    Fixture f;
    EXPECT_FALSE(f.recorder.Start(maximum, maximum, DelayType::None, 10));
    EXPECT_EQ(f.recorder.State(), RecorderState::Idle);

    ASSERT_TRUE(f.recorder.Start(maximum - 1, maximum, DelayType::None, 10));
    const auto results = f.Feed({{kDown, 'A'}, {kUp, 'A'}, {kDown, 'B'}});
    EXPECT_EQ(results[0], MacroRecorder::KeyResult::MaximumReached);
    EXPECT_EQ(results[1], MacroRecorder::KeyResult::Ignored);
    EXPECT_EQ(results[2], MacroRecorder::KeyResult::Ignored);
    EXPECT_EQ(f.list.events.size(), 1u);
    EXPECT_EQ(f.recorder.State(), RecorderState::Idle);
    EXPECT_EQ(f.recorder.EventCount(), maximum);
  }
}

TEST(MacroRecorder, CountsOnlyEventsThatAreNotType1) {
  std::vector<MacroEvent> events(5);
  events[0].type = MacroEventType::Press;
  events[1].type = MacroEventType::NotCounted;
  events[2].type = MacroEventType::Release;
  events[3].type = MacroEventType::NotCounted;
  events[4].type = MacroEventType::Other;
  EXPECT_EQ(CountContentEvents(events), 3);
}

TEST(MacroRecorder, KeyFieldCaptureNamesKeysWithoutRecording) {
  Fixture f;
  ASSERT_TRUE(f.recorder.BeginKeyCapture());
  EXPECT_EQ(f.recorder.State(), RecorderState::CapturingKey);
  const auto results = f.Feed({{kDown, VirtualKey::Shift}, {kUp, VirtualKey::Shift}, {kDown, 'Q'}});
  EXPECT_EQ(results[2], MacroRecorder::KeyResult::Captured);
  EXPECT_EQ(f.recorder.CapturedKey().virtual_key, 'Q');
  EXPECT_EQ(f.recorder.CapturedKey().name, L"K81");
  EXPECT_TRUE(f.list.events.empty());
  EXPECT_FALSE(f.recorder.Start(0, kMaxMacroEvents, DelayType::None, 10));
  f.recorder.EndKeyCapture();
  EXPECT_EQ(f.recorder.State(), RecorderState::Idle);
  EXPECT_EQ(f.recorder.OnKey(kDown, 'Q', f.names, f.list), MacroRecorder::KeyResult::Ignored);
}

}  // namespace
