#include "lighting/SessionLight.h"

#include <cstdlib>

namespace {

constexpr char kModePrefix[] = "mode:";
constexpr int kHighestMode = 255;

std::optional<AwayLight> AwayFrom(const SessionLightSetting& setting) {
  if (setting.choice == SessionLightChoice::Keep) return std::nullopt;
  return AwayLight{setting.choice, setting.choice == SessionLightChoice::Mode ? setting.mode : 0};
}

}  // namespace

std::string SessionLightWord(const SessionLightSetting& setting) {
  switch (setting.choice) {
    case SessionLightChoice::Keep:
      return "keep";
    case SessionLightChoice::Dim:
      return "dim";
    case SessionLightChoice::Off:
      return "off";
    case SessionLightChoice::Mode:
      return kModePrefix + std::to_string(setting.mode);
  }
  return "keep";
}

std::optional<SessionLightSetting> ParseSessionLightWord(const std::string& word) {
  if (word == "keep") return SessionLightSetting{SessionLightChoice::Keep, 0};
  if (word == "dim") return SessionLightSetting{SessionLightChoice::Dim, 0};
  if (word == "off") return SessionLightSetting{SessionLightChoice::Off, 0};
  const std::string prefix = kModePrefix;
  if (word.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string digits = word.substr(prefix.size());
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int mode = std::atoi(digits.c_str());
  if (mode < 1 || mode > kHighestMode) return std::nullopt;
  return SessionLightSetting{SessionLightChoice::Mode, mode};
}

std::optional<AwayLight> AwayLightFor(const SessionState& state, const SessionLightChoices& choices) {
  if (state.preparingForShutdown) return AwayFrom(choices.shutdown);
  if (state.preparingForSleep) return AwayFrom(choices.suspend);
  if (state.Locked()) return AwayFrom(choices.lock);
  if (state.idle && choices.idleMinutes > 0) return AwayLight{SessionLightChoice::Off, 0};
  return std::nullopt;
}
