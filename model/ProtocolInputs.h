#pragma once
// The controller's current state that every protocol operation reads, and
// the stored settings it sends.  Passed by value so that an operation sees
// one consistent snapshot.
#include <map>
#include <optional>
#include <vector>

#include "model/Records.h"

// A macro as the store holds it, with its event rows in order.
struct MacroContent {
  Macro macro;
  std::vector<MacroEvent> events;
};

// What the protocols send, read from the settings store in one go before
// an operation (ProtocolSource); the protocols read nothing else.
struct ProtocolSnapshot {
  // The key assignments of the inputs' profile and Fn layer, in store order.
  std::vector<KeyAssignment> assignments;
  // The macros those assignments play, by macro id; one the store does not
  // have is missing.
  std::map<int, MacroContent> macros;
  // The stored row of the inputs' light mode; none when it has no row.
  std::optional<LightSetting> light;
  // The per-key colours of the colour scheme the light page shows.
  std::vector<KeyLight> keyLights;

  const KeyAssignment* FindAssignment(int keyCode) const {
    for (const KeyAssignment& assignment : assignments) {
      if (assignment.key_code == keyCode) return &assignment;
    }
    return nullptr;
  }
  const MacroContent* FindMacro(int macroId) const {
    const auto found = macros.find(macroId);
    return found == macros.end() ? nullptr : &found->second;
  }
};

struct ProtocolInputs {
  int profile = 1;
  int fnLayer = 0;
  int currentKey = 0;       // key code of the key edited last
  int lightMode = 0;        // the light page's current mode
  int deviceType = 101;     // selects the protocol family
  int connectionMode = 0;   // 0 wired, 1 and 2 wireless
  // Filled by the report protocol from its ProtocolSource for each
  // operation; what a caller puts here is replaced.
  ProtocolSnapshot stored;
};
