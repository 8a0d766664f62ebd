#pragma once
// What a command of the keyboard core answers: done, or why not, in the
// language in force.  The doors map the outcome to their own codes (a bus
// error name, an exit code) and show the text as it is.  Any thread.
#include <string>

enum class ServiceOutcome {
  Done,
  NotFound,         // the thing named does not exist (a mode, a macro)
  InvalidArgument,  // a value outside its range, or a setting the mode lacks
  Refused,          // valid, but not now (no per-key colours in this mode)
  NotConnected,     // needs the keyboard, or its cable
  StoreFailed,      // the settings database did not take the change
  LimitReached,     // valid, but a count limit is reached (profiles, keys)
};

// What a NotFound answer found missing, for the doors that name it (a bus
// error of its own for each).
// ActionProfile: the profile a key's action is to switch to (a wrong
// argument of the action on the bus, a thing not found for kestrelctl).
enum class ServiceMissing { None, Mode, Macro, Profile, Key, Function, ActionProfile };

struct ServiceResult {
  ServiceOutcome outcome = ServiceOutcome::Done;
  std::wstring text;
  // What the command dealt with: the light mode chosen, the macro changed.
  int id = 0;
  ServiceMissing missing = ServiceMissing::None;

  bool Ok() const { return outcome == ServiceOutcome::Done; }
  static ServiceResult Fail(ServiceOutcome outcome, std::wstring text) {
    ServiceResult result;
    result.outcome = outcome;
    result.text = std::move(text);
    return result;
  }
  static ServiceResult Missing(ServiceMissing missing, std::wstring text) {
    ServiceResult result = Fail(ServiceOutcome::NotFound, std::move(text));
    result.missing = missing;
    return result;
  }
  static ServiceResult Done(int id) {
    ServiceResult result;
    result.id = id;
    return result;
  }
};
