#include "app/SdkLightRequest.h"

#include <cstdint>
#include <string>

#include "lighting/ColourText.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"

namespace {

// A client's number as the request takes it: one beyond any range stays
// beyond it.
int RequestNumber(std::uint32_t value) { return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(value); }

}  // namespace

LightRequest SdkLightRequest(const LightSetting& row, const sdk::Mode& wanted, int deviceType) {
  LightRequest request;
  request.mode = std::to_string(row.mode);
  const int caps = row.config_func;
  if ((caps & LightCapability::Brightness) && wanted.brightness != static_cast<std::uint32_t>(row.brightness)) {
    request.brightness = RequestNumber(wanted.brightness);
  }
  if ((caps & LightCapability::Speed) && wanted.speed != static_cast<std::uint32_t>(row.speed)) {
    request.speed = RequestNumber(wanted.speed);
  }
  if (!DirectionsOfMode(caps).empty() && wanted.direction <= 3) {
    const auto direction = static_cast<LightDirection>(wanted.direction);
    const auto value = DirectionValue(caps, deviceType, direction);
    if (value && *value != row.direction) request.direction = DirectionWord(direction);
  }
  const bool colourGiven = wanted.colourMode == sdk::ColourMode::ModeSpecific && !wanted.colours.empty();
  const int colour = colourGiven ? static_cast<int>(wanted.colours[0] & 0xFFFFFF) : 0;
  if (colourGiven && (colour != row.color_value || row.colorful)) {
    if (caps & LightCapability::ColourRgb) {
      request.colour = ColourText(static_cast<std::uint32_t>(colour));
    } else if (caps & LightCapability::PresetColour) {
      // A mode of preset colours takes the preset that is this colour.
      for (int preset = 1; preset <= 7; ++preset) {
        if (PresetColourValue(preset) == static_cast<std::uint32_t>(colour)) request.preset = preset;
      }
    }
  }
  if ((caps & LightCapability::ColourfulSwitch) && wanted.colourMode == sdk::ColourMode::Random && !row.colorful) {
    request.colourful = true;
  }
  return request;
}
