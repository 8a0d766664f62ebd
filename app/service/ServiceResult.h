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
};

struct ServiceResult {
  ServiceOutcome outcome = ServiceOutcome::Done;
  std::wstring text;
  // What the command dealt with: the light mode chosen, the macro changed.
  int id = 0;

  bool Ok() const { return outcome == ServiceOutcome::Done; }
  static ServiceResult Fail(ServiceOutcome outcome, std::wstring text) {
    ServiceResult result;
    result.outcome = outcome;
    result.text = std::move(text);
    return result;
  }
};
