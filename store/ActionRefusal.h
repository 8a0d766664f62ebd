#pragma once
// The message the user sees when a key's software action is refused for
// its value (the check itself is model/ActionValue), as a text id and a
// title id of the language file.  Pure; any thread.
#include "model/ActionValue.h"
#include "store/RuleResult.h"

inline constexpr int kActionControlText = 1240;
inline constexpr int kActionTooLongText = 1241;
inline constexpr int kActionSchemeText = 1242;
inline constexpr int kActionTitle = 1243;

// Done for ActionValueProblem::None.  An empty value is refused as one
// with characters that cannot be taken: the doors ask for a value first.
inline RuleResult ActionRefusal(ActionValueProblem problem) {
  switch (problem) {
    case ActionValueProblem::None: return RuleResult::Done();
    case ActionValueProblem::TooLong: return RuleResult::Refused(kActionTooLongText, kActionTitle);
    case ActionValueProblem::AddressScheme: return RuleResult::Refused(kActionSchemeText, kActionTitle);
    case ActionValueProblem::Empty:
    case ActionValueProblem::ControlCharacter: break;
  }
  return RuleResult::Refused(kActionControlText, kActionTitle);
}
