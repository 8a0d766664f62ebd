#include "lighting/LightDirection.h"

#include "device/ProtocolFamily.h"
#include "model/LightCapability.h"

namespace {

}  // namespace

std::vector<LightDirection> DirectionsOfMode(int capabilities) {
  if (capabilities & LightCapability::DirectionLeftRight) return {LightDirection::Left, LightDirection::Right};
  if (capabilities & LightCapability::DirectionUpDown) return {LightDirection::Up, LightDirection::Down};
  return {};
}

std::optional<int> DirectionValue(int capabilities, int deviceType, LightDirection direction) {
  for (const LightDirection offered : DirectionsOfMode(capabilities)) {
    if (offered == direction) return static_cast<int>(direction) + TraitsOfDeviceType(deviceType).directionOffset;
  }
  return std::nullopt;
}

std::optional<LightDirection> ShownDirection(int capabilities, int deviceType, int stored) {
  const std::vector<LightDirection> offered = DirectionsOfMode(capabilities);
  if (offered.empty()) return std::nullopt;
  return DirectionValue(capabilities, deviceType, offered.front()) == stored ? offered.front() : offered.back();
}

const char* DirectionWord(LightDirection direction) {
  switch (direction) {
    case LightDirection::Left: return "left";
    case LightDirection::Right: return "right";
    case LightDirection::Up: return "up";
    case LightDirection::Down: return "down";
  }
  return "";
}

std::optional<LightDirection> DirectionOfWord(const std::string& word) {
  for (const LightDirection d : {LightDirection::Left, LightDirection::Right, LightDirection::Up, LightDirection::Down}) {
    if (word == DirectionWord(d)) return d;
  }
  return std::nullopt;
}
