// A user who changed things restores every default from the settings page.
#include <filesystem>

#include "AcceptanceTest.h"
#include "DesktopHelpers.h"
#include "tests/common/LoopbackPort.h"

using namespace screen_map;

class RestoreDefaultsJourney : public AcceptanceTest {};

TEST_F(RestoreDefaultsJourney, EverythingGoesBackAndTheKeyboardIsReset) {
  ASSERT_TRUE(StartProgram());
  // Changes: a light mode, a macro, a fourth profile (from kestrelctl, which
  // the window follows), and the close question answered.
  Click(kLightTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs));
  Click(ModeRow(kStaticRow));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s.contains("light") && s["light"]["mode"] == 1; }));
  Click(kMacrosTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({355, 160, 455, 180}) > 20; }, kWaitMs));
  Click(kNewMacro);
  ASSERT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow));
  int exitCode = -1;
  RunCtl({"profiles", "add", "games"}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  const int resetsBefore = State().value("reset_count", 0);

  // Settings, Restore defaults, Yes.
  Click(kSettingsTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({110, 365, 290, 395}) > 20; }, kWaitMs)) << "no restore button";
  Click(kRestoreDefaults);
  ASSERT_TRUE(ClickInWindow("MessageBox", kMessageBoxYes)) << "no question before restoring";

  // The keyboard is reset and gets the defaults.
  ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) { return s.value("reset_count", 0) > resetsBefore; }, kWaitMs))
      << State().dump();
  // The store holds the defaults only: three profiles, no macro, the
  // default light mode (Wave, 3).
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto profiles = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
        return profiles.is_array() && profiles.size() == 3;
      },
      kWaitMs));
  const auto macros = nlohmann::json::parse(RunCtl({"macros", "list", "--json"}), nullptr, false);
  EXPECT_TRUE(macros.is_array() && macros.empty()) << macros.dump();
  const auto light = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
  EXPECT_EQ(light.value("mode", -1), 3) << light.dump();

  // The window shows them: no macro in the list, three profiles.
  Click(kMacrosTab);
  EXPECT_TRUE(WaitUntil([&] { return CountBright({355, 160, 455, 180}) > 20; }, kWaitMs));
  EXPECT_EQ(CountBright({125, 88, 300, 104}), 0) << "a macro is still listed";
  Click(kKeysTab);
  EXPECT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow));
  EXPECT_GT(CountBright(ProfileRowText(2)), 20);
  EXPECT_EQ(CountBright(ProfileRowText(3)), 0) << "a fourth profile is still listed";
}

// Lighting programs were allowed and the server listens: restoring the
// defaults stops it and stores it off, with the desktop's scale again.
TEST_F(RestoreDefaultsJourney, TheLightingProgramServerStopsAndStaysOff) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  ASSERT_TRUE(StartProgram());
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 1023);
  int exitCode = -1;
  RunCtl({"sdk", "on", "--port", std::to_string(port)}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return ListeningOnLoopback(port); }, kWaitMs)) << "the server never listened";

  Click(kSettingsTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({110, 365, 290, 395}) > 20; }, kWaitMs)) << "no restore button";
  Click(kRestoreDefaults);
  ASSERT_TRUE(ClickInWindow("MessageBox", kMessageBoxYes)) << "no question before restoring";

  EXPECT_TRUE(WaitUntil([&] { return !ListeningOnLoopback(port); }, kWaitMs)) << "the server still listens";
  const std::string settings = ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or("");
  EXPECT_NE(settings.find("sdk_server=0"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("scale="), settings.find("scale=0")) << settings;
  EXPECT_NE(RunCtl({"sdk", "status"}).find("off"), std::string::npos);
}
