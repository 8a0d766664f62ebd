#pragma once
// The delays a macro plays with: the macro's delay mode decides them (each
// event's recorded delay, none, or one fixed delay), and only delays the
// keyboard's report can carry are ever stored or sent.  The macro page's
// event list, the reports of every protocol family, kestrelctl, the bus
// and the imports all take the delays from here, so the list shows what
// the keyboard plays.  Pure functions; any thread.
#include <vector>

#include "model/Records.h"

// How a macro's delays are produced (`Macro::delay_type`).
namespace DelayType {
constexpr int Recorded = 1;
constexpr int None = 2;
constexpr int Fixed = 3;
}  // namespace DelayType

// The delay, in milliseconds, the keyboard waits after each of `events`
// (one entry per event, in order): under Recorded the event's own, under
// None 0, under Fixed the macro's fixed delay after every event but the
// last one the keyboard plays (a key press or release), which has none.
// Each is a delay the report carries (CarriedDelay).  A delay type the
// program does not make plays as recorded.
std::vector<int> PlayedDelays(const Macro& macro, const std::vector<MacroEvent>& events);

// The delay an event of `eventType` carries to the keyboard in place of
// `milliseconds` (0-31000): the command family's report marks a key
// release with bit 7 of the delay's low byte, so a release cannot wait
// 128-255 ms, 384-511 ms and so on; such a delay becomes the nearest one
// without that bit (200 -> 256, 130 -> 127).  Every other delay is
// carried as it is.  The store holds only carried delays, whatever the
// keyboard, so a macro plays the same on every keyboard it is sent to.
int CarriedDelay(int eventType, int milliseconds);

// A macro's fixed delay follows key releases too: the delay it becomes.
int CarriedFixedDelay(int milliseconds);

// The macro's fixed delay and its events' delays made carried delays, as
// an import stores them.
void CarryDelays(Macro& macro, std::vector<MacroEvent>& events);
