#include "store/MacroPlayback.h"

RuleResult CheckMacroPlayback(const Macro& macro, const std::vector<MacroEvent>& events) {
  constexpr int kTitle = 542;  // the macro page's import title
  if (macro.play_times < kMinPlayTimes || macro.play_times > kMaxPlayTimes) {
    return RuleResult::Refused(kPlayTimesText, kTitle);
  }
  const auto inRange = [](int delay) { return delay >= 0 && delay <= kMaxRecordedDelay; };
  if (macro.delay_type < DelayType::Recorded || macro.delay_type > DelayType::Fixed || !inRange(macro.delay_time)) {
    return RuleResult::Refused(kDelayText, kTitle);
  }
  for (const MacroEvent& event : events) {
    if (!inRange(event.delay_time)) return RuleResult::Refused(kDelayText, kTitle);
  }
  return RuleResult::Done(macro.macro_id);
}
