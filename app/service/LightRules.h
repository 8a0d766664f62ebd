#pragma once
// The rules a light request is checked by, whichever door it came through:
// which mode a word names, which settings a mode takes and the range of
// each.  Pure functions over the keyboard's description; any thread.
#include <string>
#include <utility>
#include <vector>

#include "app/service/LightRequest.h"
#include "app/service/ServiceResult.h"
#include "app/service/ServiceTexts.h"
#include "lighting/LightingModel.h"
#include "model/DeviceInfo.h"

// The levels of brightness and speed of a keyboard whose description does
// not give them: the shipped descriptions give 4, and their defaults
// (brightness 4, speed 3) must be values a user can choose again.
constexpr int kDefaultLightLevels = 4;

// The inclusive range of a numeric light setting of `features`' keyboard.
struct SettingRange {
  int lowest = 0;
  int highest = 0;
  bool Holds(int value) const { return value >= lowest && value <= highest; }
};
SettingRange BrightnessRange(const DeviceFeatures& features);
SettingRange SpeedRange(const DeviceFeatures& features);
constexpr SettingRange kPresetRange{0, 7};
constexpr SettingRange kSchemeRange{0, 2};

// A mode's name in the language in force, and in English.
std::wstring ShownModeName(const LightModeEntry& entry, const ServiceTexts& texts);
std::wstring EnglishModeName(const LightModeEntry& entry, const ServiceTexts& texts);

// The first mode of the catalogue that `word` names: its number, its
// English name or its shown name, in any case.  Null when none.
const LightModeEntry* FindLightMode(const std::vector<LightModeEntry>& modes, const std::string& word,
                                    const ServiceTexts& texts);

// The words of the settings a mode with capability bits `capabilities`
// takes ("brightness", "speed", "direction", "color", ...).
std::vector<std::string> ModeSettingWords(int capabilities);

// The name the bus and kestrelctl give connection mode `mode` (0 "cable",
// 1 "wireless-1", 2 "wireless-2"); empty for any other.
std::string ConnectionWord(int mode);

// A request checked: the mode and the changes to store, in the order they
// must be stored (the multicolour switch before the colour it resets).
struct CheckedLight {
  const LightModeEntry* mode = nullptr;
  std::vector<std::pair<LightParameter, int>> changes;
};

// Checks `request` against the catalogue and ranges of `features` and the
// directions of `deviceType`'s family.  Done with `checked` filled, or the
// first refusal (NotFound for a mode no word names, InvalidArgument for a
// setting the mode lacks or a value out of its range).
ServiceResult CheckLightRequest(const LightRequest& request, const DeviceFeatures& features, int deviceType,
                                const ServiceTexts& texts, CheckedLight& checked);
