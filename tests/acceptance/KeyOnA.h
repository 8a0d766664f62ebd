#pragma once
// What the journeys read of the A key in the virtual keyboard's decoded key
// map: its slot in the layout, and an entry (usage, function type) there.
#include <nlohmann/json.hpp>

namespace key_on_a {

constexpr const char* kSlotOfA = "56";
// F7 as a plain function key.
inline const nlohmann::json kF7OnA = nlohmann::json::array({0x40, 0x20});

inline bool AHolds(const nlohmann::json& state, const nlohmann::json& entry) {
  return state.contains("key_map") && state["key_map"].contains(kSlotOfA) && state["key_map"][kSlotOfA] == entry;
}
inline bool AHoldsF7(const nlohmann::json& state) { return AHolds(state, kF7OnA); }
// A has its own function again: the key map names nothing for it.
inline bool AIsPlain(const nlohmann::json& state) {
  return state.contains("key_map") && !state["key_map"].contains(kSlotOfA);
}

}  // namespace key_on_a
