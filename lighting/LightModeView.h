#pragma once
// What the light page shows for one light mode: which groups of controls
// its capability bits offer, the values they start from, the checked
// buttons and the keyboard picture's mode.  Worked out from the mode's
// stored row alone, so that the page only has to apply it.  Also the rules
// of the page's colour texts.
//
// Thread rules: any thread; no state.
#include <cstdint>
#include <string>

#include "model/Records.h"

// The keyboard picture's modes on the light page.
enum class LightPictureMode { Normal = 102, PerKey = 103, Live = 104 };

struct LightModeView {
  bool brightness = false;
  int brightnessValue = 0;  // 0 while hidden
  bool speed = false;
  int speedValue = 0;       // 0 while hidden; also the picture's animation speed
  bool directionLeftRight = false;
  bool directionUpDown = false;
  bool leftChecked = false;  // left / right pair
  bool upChecked = false;    // up / down pair
  bool singleColour = false;  // colour button and multicolour switch
  bool colourfulChecked = false;
  std::uint32_t buttonColour = 0;  // what the single-colour button shows
  bool colourEditor = false;
  std::uint32_t editorColour = 0;  // wheel, sliders and texts
  bool presetColours = false;
  int checkedPreset = 0;  // 0 multicolour, 1-7 the preset colours, -1 none
  bool perKey = false;    // scheme list, apply button, per-key painting
  bool music = false;     // music settings group
  // Device types 201-299 (the feature protocol's family) have a music
  // settings group of their own.
  bool featureMusic = false;
  bool screen = false;
  LightPictureMode pictureMode = LightPictureMode::Normal;
  // The picture shows the multicolour effect (else `buttonColour`).
  bool pictureMulticolour = false;
};

LightModeView ViewOfLightMode(const LightSetting& row, int deviceType);

// A colour text of the editor: a decimal number clamped to 0-255 (text that
// is not a number counts as 0).  `rewrite` is set when the text has to be
// replaced by the clamped value.
struct ColourText {
  int value = 0;
  bool rewrite = false;
};
ColourText ReadColourText(const std::wstring& text);

// Red, green and blue (0-255 each) as a Windows RGB value.
constexpr std::uint32_t ColourOfParts(int red, int green, int blue) {
  return static_cast<std::uint32_t>(red + 256 * green + 65536 * blue);
}
