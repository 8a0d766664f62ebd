#pragma once
// How a stored macro may be played back: 1-99 times, with its recorded
// delays, none, or one fixed delay, every delay at most 31 s.  The macro
// page clamps what the user types to these limits (MacroRules); a macro
// read from a file is checked against them as it stands.  Any thread: it
// reads nothing but its arguments.
#include <vector>

#include "model/Records.h"
#include "model/MacroDelays.h"
#include "model/Records.h"
#include "store/RuleResult.h"

constexpr int kMinPlayTimes = 1;
constexpr int kMaxPlayTimes = 99;
constexpr int kMaxRecordedDelay = 31000;

// The messages of play options out of range, as language text ids.
constexpr int kPlayTimesText = 1213;
constexpr int kDelayText = 1214;
// Why a typed delay was stored as another: "%s" the typed delay, then the
// one stored (CarriedDelay).
constexpr int kCarriedDelayText = 1218;

// Whether play options from outside (a file) are ones the macro page can
// set: 1-99 times, a known delay type, delays of 0-31 s for the macro and
// each event.  The page clamps what a user types; a file that holds other
// values was not written by this program and is refused.
RuleResult CheckMacroPlayback(const Macro& macro, const std::vector<MacroEvent>& events);
