#include "lighting/LightModeView.h"

#include <algorithm>
#include <cwctype>

#include "device/ProtocolFamily.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF;

}  // namespace

LightModeView ViewOfLightMode(const LightSetting& row, int deviceType) {
  const int bits = row.config_func;
  LightModeView view;
  view.brightness = bits & LightCapability::Brightness;
  view.brightnessValue = view.brightness ? row.brightness : 0;
  view.speed = bits & LightCapability::Speed;
  view.speedValue = view.speed ? row.speed : 0;
  view.directionLeftRight = bits & LightCapability::DirectionLeftRight;
  view.directionUpDown = !view.directionLeftRight && (bits & LightCapability::DirectionUpDown);
  // Each pair's check follows the stored number whether or not the pair is
  // shown, so that the hidden pair is ready when the bits change.
  view.leftChecked =
      ShownDirection(LightCapability::DirectionLeftRight, deviceType, row.direction) == LightDirection::Left;
  view.upChecked = ShownDirection(LightCapability::DirectionUpDown, deviceType, row.direction) == LightDirection::Up;
  const auto stored = static_cast<std::uint32_t>(row.color_value);
  view.colourfulChecked = row.colorful == 1;
  view.singleColour = bits & LightCapability::ColourfulSwitch;
  view.buttonColour = stored;
  view.pictureMulticolour = view.colourfulChecked;
  view.colourEditor = bits & LightCapability::ColourRgb;
  view.editorColour = view.colourfulChecked ? kRed : stored;
  view.presetColours = bits & LightCapability::PresetColour;
  view.checkedPreset = std::clamp(row.colorindex, 0, 7);
  if (!TraitsOfDeviceType(deviceType).hearsPresetNumber) {
    // This family hears no preset number, only the mode's colour or the
    // multicolour effect: the checked preset is the one that matches what
    // the keyboard shows, none when the colour is not a preset's.
    view.checkedPreset = view.colourfulChecked ? 0 : -1;
    for (int index = 1; index <= 7 && !view.colourfulChecked; ++index) {
      if (PresetColourValue(index) == stored) view.checkedPreset = index;
    }
  }
  view.perKey = bits & LightCapability::PerKeyColours;
  view.music = bits & LightCapability::Music;
  view.featureMusic = view.music && TraitsOfDeviceType(deviceType).ownMusicSettings;
  view.screen = bits & LightCapability::Screen;
  if (view.perKey) view.pictureMode = LightPictureMode::PerKey;
  if (view.music || view.screen) view.pictureMode = LightPictureMode::Live;
  return view;
}

ColourText ReadColourText(const std::wstring& text) {
  // Leading digits count (as a C library conversion would read them);
  // anything else is 0.
  long value = 0;
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = std::min(value * 10 + (text[i] - L'0'), 100000L);
  }
  ColourText result;
  result.value = static_cast<int>(std::min(value, 255L));
  result.rewrite = value > 255;
  return result;
}
