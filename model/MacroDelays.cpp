#include "model/MacroDelays.h"

namespace {

// The kinds of events the keyboard plays (`MacroEvent::type`).
constexpr int kKeyPress = 2;
constexpr int kKeyRelease = 3;

// The command family's key-release flag in a delay's low byte.
constexpr int kReleaseFlag = 0x80;

bool IsPlayed(const MacroEvent& event) { return event.type == kKeyPress || event.type == kKeyRelease; }

}  // namespace

int CarriedDelay(int eventType, int milliseconds) {
  if (eventType != kKeyRelease || milliseconds < 0 || (milliseconds & kReleaseFlag) == 0) return milliseconds;
  // The two neighbours without the flag: the top of the low half of this
  // byte, and the start of the next 256.
  const int below = (milliseconds & ~0xFF) | (kReleaseFlag - 1);
  const int above = (milliseconds & ~0xFF) + 0x100;
  return milliseconds - below <= above - milliseconds ? below : above;
}

int CarriedFixedDelay(int milliseconds) { return CarriedDelay(kKeyRelease, milliseconds); }

std::vector<int> PlayedDelays(const Macro& macro, const std::vector<MacroEvent>& events) {
  std::vector<int> delays;
  delays.reserve(events.size());
  std::size_t lastPlayed = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (IsPlayed(events[i])) lastPlayed = i;
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    const MacroEvent& event = events[i];
    int delay = event.delay_time;
    if (macro.delay_type == DelayType::None) {
      delay = 0;
    } else if (macro.delay_type == DelayType::Fixed) {
      delay = i == lastPlayed ? 0 : macro.delay_time;
    }
    delays.push_back(CarriedDelay(event.type, delay));
  }
  return delays;
}

void CarryDelays(Macro& macro, std::vector<MacroEvent>& events) {
  macro.delay_time = CarriedFixedDelay(macro.delay_time);
  for (MacroEvent& event : events) event.delay_time = CarriedDelay(event.type, event.delay_time);
}
