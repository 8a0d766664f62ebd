#pragma once
// The `macroitems` list both exchange files carry: one `item` per event with
// `desc`, `type`, `value` and `delay_time`.  Any thread.
#include <vector>

#include "model/Records.h"

class SettingsStore;
class XmlDocument;

// Adds an `item` per event at the cursor, which must be inside `macroitems`.
void AddMacroItems(XmlDocument& document, const std::vector<MacroEvent>& events);

// Reads every `item` after the cursor as an event, numbered 0, 1, 2 … in
// file order (macro_id left 0).  False, with `events` incomplete, when there
// are more than `maxEvents`: a macro cannot hold them.
bool ReadMacroItems(XmlDocument& document, int maxEvents, std::vector<MacroEvent>& events);

// Stores `events` as the events of `macroId`; false when the store refused
// one (the caller's transaction then rolls back).
bool StoreMacroEvents(SettingsStore& store, int macroId, std::vector<MacroEvent> events);
