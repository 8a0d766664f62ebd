#pragma once
// The message the user sees when a profile or macro name is refused, as a
// text id and a title id of the language file (the name rules themselves
// are model/NameRules).  Pure; any thread.
#include "model/NameRules.h"
#include "store/RuleResult.h"

inline constexpr int kInvalidNameText = 330;
inline constexpr int kBlockedWordText = 621;
inline constexpr int kNameTakenText = 622;
inline constexpr int kNameTooLongText = 623;
inline constexpr int kNameEmptyText = 624;
inline constexpr int kNameTitle = 33;

// Done for NameProblem::None.  `blockedText` is the text a blocked word
// gets (the profile list has always said "enter a valid name" for it).
inline RuleResult NameRefusal(NameProblem problem, int blockedText) {
  switch (problem) {
    case NameProblem::None: return RuleResult::Done();
    case NameProblem::Blocked: return RuleResult::Refused(blockedText, kNameTitle);
    case NameProblem::TooLong: return RuleResult::Refused(kNameTooLongText, kNameTitle);
    case NameProblem::Taken: return RuleResult::Refused(kNameTakenText, kNameTitle);
    case NameProblem::Empty: return RuleResult::Refused(kNameEmptyText, kNameTitle);
    case NameProblem::ControlCharacter: break;
  }
  return RuleResult::Refused(kInvalidNameText, kNameTitle);
}
