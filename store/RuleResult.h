#pragma once
// The outcome of a change that the program's rules may refuse.  A refusal
// carries the message the user must see as the text id and title id of the
// language file: the window shows it in a message box, the command-line
// tool prints the texts.
#include <functional>
#include <string>

enum class RuleOutcome {
  Done,
  Refused,   // a rule said no (a limit, a blocked or empty name)
  NotFound,  // the profile, key or macro named does not exist
  Failed,    // the store could not do it; nothing changed
};

struct RuleResult {
  RuleOutcome outcome = RuleOutcome::Failed;
  int id = 0;  // what was made or changed
  int textId = 0;
  int titleId = 0;
  // A refusal because a count limit is reached (profiles, assignments), as
  // opposed to a refused name or value: scripts tell the two apart.
  bool limit = false;

  bool Ok() const { return outcome == RuleOutcome::Done; }
  static RuleResult Done(int id = 0) { return {RuleOutcome::Done, id, 0, 0}; }
  static RuleResult Refused(int textId, int titleId) { return {RuleOutcome::Refused, 0, textId, titleId}; }
  static RuleResult LimitReached(int textId, int titleId) { return {RuleOutcome::Refused, 0, textId, titleId, true}; }
  static RuleResult NotFound() { return {RuleOutcome::NotFound, 0, 0, 0}; }
  static RuleResult Failed() { return {RuleOutcome::Failed, 0, 0, 0}; }
};

// A refusal in the words the window's message box shows in its body, with
// `text` looking the ids up in the language; empty when the rule gave no
// text.  The bus's errors and kestrelctl say the same.  The title is the
// box's caption and stays there: the body is a whole sentence already, and
// a title in front would say it twice ("Select a key: Select a key on the
// keyboard first.").
inline std::wstring RefusalText(const RuleResult& result, const std::function<std::wstring(int)>& text) {
  return result.textId != 0 ? text(result.textId) : std::wstring();
}
