#include "app/service/LightRules.h"

#include <cwctype>
#include <optional>

#include "lighting/ColourText.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "platform/TextConvert.h"

namespace {

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// The text id a catalogue name stands for; 0 when the name is a name.
int TextIdOf(const std::wstring& name) {
  if (name.empty() || name.size() > 6 || name.find_first_not_of(L"0123456789") != std::wstring::npos) return 0;
  return std::stoi(name);
}

std::optional<int> NumberOf(const std::string& word) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(word);
}

std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

std::wstring JoinWords(const std::vector<std::string>& words) {
  std::wstring joined;
  for (const std::string& word : words) joined += (joined.empty() ? L"" : L", ") + Wide(word);
  return joined;
}

}  // namespace

SettingRange BrightnessRange(const DeviceFeatures& features) {
  return {0, features.brightness_max > 0 ? features.brightness_max : kDefaultLightLevels};
}

SettingRange SpeedRange(const DeviceFeatures& features) {
  return {0, features.speed_max > 0 ? features.speed_max : kDefaultLightLevels};
}

std::wstring ShownModeName(const LightModeEntry& entry, const ServiceTexts& texts) {
  const int id = TextIdOf(entry.name);
  const std::wstring text = id > 0 && texts.shown ? texts.shown(id) : std::wstring();
  return text.empty() ? entry.name : text;
}

std::wstring EnglishModeName(const LightModeEntry& entry, const ServiceTexts& texts) {
  const int id = TextIdOf(entry.name);
  const std::wstring text = id > 0 && texts.english ? texts.english(id) : std::wstring();
  return text.empty() ? entry.name : text;
}

const LightModeEntry* FindLightMode(const std::vector<LightModeEntry>& modes, const std::string& word,
                                    const ServiceTexts& texts) {
  const std::optional<int> number = NumberOf(word);
  const std::wstring wanted = Lower(Wide(word));
  for (const LightModeEntry& entry : modes) {
    if (number ? entry.mode == *number
               : Lower(EnglishModeName(entry, texts)) == wanted || Lower(ShownModeName(entry, texts)) == wanted) {
      return &entry;
    }
  }
  return nullptr;
}

std::vector<std::string> ModeSettingWords(int capabilities) {
  std::vector<std::string> words;
  if (capabilities & LightCapability::Brightness) words.push_back("brightness");
  if (capabilities & LightCapability::Speed) words.push_back("speed");
  if (!DirectionsOfMode(capabilities).empty()) words.push_back("direction");
  if (capabilities & LightCapability::ColourRgb) words.push_back("color");
  if (capabilities & LightCapability::ColourfulSwitch) words.push_back("colorful");
  if (capabilities & LightCapability::PresetColour) words.push_back("preset");
  if (capabilities & LightCapability::PerKeyColours) words.push_back("keys");
  if (capabilities & LightCapability::Music) words.push_back("music");
  if (capabilities & LightCapability::Screen) words.push_back("screen");
  return words;
}

std::string ConnectionWord(int mode) {
  switch (mode) {
    case 0:
      return "cable";
    case 1:
      return "wireless-1";
    case 2:
      return "wireless-2";
    default:
      return "";
  }
}

ServiceResult CheckLightRequest(const LightRequest& request, const DeviceFeatures& features, int deviceType,
                                const ServiceTexts& texts, CheckedLight& checked) {
  checked = CheckedLight{};
  const LightModeEntry* mode = FindLightMode(features.light_modes, request.mode, texts);
  if (mode == nullptr) {
    return ServiceResult::Fail(ServiceOutcome::NotFound, texts.Say(ServiceText::NoSuchLightMode, {Wide(request.mode)}));
  }
  const int caps = mode->attribute;
  const std::wstring name = ShownModeName(*mode, texts);
  const auto lacks = [&](const char* setting) {
    return ServiceResult::Fail(ServiceOutcome::InvalidArgument,
                               texts.Say(ServiceText::NotASetting, {name, Wide(setting), JoinWords(ModeSettingWords(caps))}));
  };
  const auto outOfRange = [&](const char* setting, SettingRange range) {
    return ServiceResult::Fail(ServiceOutcome::InvalidArgument,
                               texts.Say(ServiceText::OutOfRange, {Wide(setting), std::to_wstring(range.lowest),
                                                                   std::to_wstring(range.highest)}));
  };
  std::vector<std::pair<LightParameter, int>> changes;
  const auto ranged = [&](const std::optional<int>& value, const char* setting, int capability, SettingRange range,
                          LightParameter field) -> std::optional<ServiceResult> {
    if (!value) return std::nullopt;
    if (!(caps & capability)) return lacks(setting);
    if (!range.Holds(*value)) return outOfRange(setting, range);
    changes.emplace_back(field, *value);
    return std::nullopt;
  };
  if (auto refused = ranged(request.preset, "preset", LightCapability::PresetColour, kPresetRange,
                            LightParameter::ColourIndex)) {
    return *refused;
  }
  // The multicolour switch first: turning it off resets the single colour
  // to red, which a colour given with it must overwrite.
  if (request.colourful) {
    if (!(caps & LightCapability::ColourfulSwitch)) return lacks("colorful");
    changes.emplace_back(LightParameter::Colourful, *request.colourful ? 1 : 0);
  }
  if (request.colour) {
    if (!(caps & LightCapability::ColourRgb)) return lacks("color");
    const std::optional<int> colour = StoredColourOfText(*request.colour);
    if (!colour) return ServiceResult::Fail(ServiceOutcome::InvalidArgument, texts.Say(ServiceText::NotAColour, {L"color"}));
    changes.emplace_back(LightParameter::ColourValue, *colour);
  }
  if (auto refused = ranged(request.brightness, "brightness", LightCapability::Brightness, BrightnessRange(features),
                            LightParameter::Brightness)) {
    return *refused;
  }
  if (auto refused =
          ranged(request.speed, "speed", LightCapability::Speed, SpeedRange(features), LightParameter::Speed)) {
    return *refused;
  }
  if (request.direction) {
    const std::vector<LightDirection> offered = DirectionsOfMode(caps);
    if (offered.empty()) return lacks("direction");
    const std::optional<LightDirection> word = DirectionOfWord(*request.direction);
    const std::optional<int> value = word ? DirectionValue(caps, deviceType, *word) : std::nullopt;
    if (!value) {
      const std::wstring words =
          texts.Say(ServiceText::Or, {Wide(DirectionWord(offered.front())), Wide(DirectionWord(offered.back()))});
      return ServiceResult::Fail(ServiceOutcome::InvalidArgument, texts.Say(ServiceText::NotADirection, {name, words}));
    }
    changes.emplace_back(LightParameter::Direction, *value);
  }
  checked.mode = mode;
  checked.changes = std::move(changes);
  ServiceResult done;
  done.id = mode->mode;
  return done;
}
