#include "app/ScreenLightSetup.h"

#include "app/AppContext.h"
#include "app/AppMessages.h"
#include "platform/SettingsFile.h"
#include "platform/TextConvert.h"

namespace {

platform::SettingsFile ProgramSettings() {
  return platform::SettingsFile(platform::SettingsFile::FolderFor(DeviceName()));
}

}  // namespace

std::unique_ptr<ScreenLight> MakeWindowScreenLight(platform::MessageTarget* window) {
  auto opener = [](const std::function<bool()>& giveUp, platform::PortalCaptureResult& result) {
    platform::PortalCaptureOptions options;
    const platform::SettingsFile settings = ProgramSettings();
    if (const auto token = settings.Read(kScreenCastTokenName)) options.restoreToken = platform::ToUtf8(*token);
    options.keepToken = [](const std::string& token) {
      const platform::SettingsFile file = ProgramSettings();
      using KeyState = platform::SettingsFile::KeyState;
      const KeyState state = file.Open(true);
      if (state == KeyState::Present || state == KeyState::Created) {
        file.Write(kScreenCastTokenName, platform::FromUtf8(token));
      }
    };
    options.giveUp = giveUp;
    return platform::OpenPortalScreenCapture(options, result);
  };
  auto light = std::make_unique<ScreenLight>(ScreenLight::CaptureOpener{}, opener);
  light->SetEndedHandler([window](ScreenLightState state) {
    if (window) window->PostMessage(AppMessage::ScreenLightEnded, static_cast<uintptr_t>(state), 0);
  });
  return light;
}
