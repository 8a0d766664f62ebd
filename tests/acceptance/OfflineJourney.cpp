// A user starts the program before the keyboard is plugged in: the home
// page says what to do, and the settings, the language and a key's function
// can be changed at once; the keyboard gets the change when it arrives.
#include "AcceptanceTest.h"

using namespace screen_map;

namespace {

// Without a keyboard the light tab is not offered, and the settings tab
// takes its place in the strip.
constexpr ClientPoint kSettingsTabWithoutKeyboard = kLightTab;
// The settings page's language box, and its second row (Türkçe).
constexpr ClientPoint kLanguageBox{200, 169};
// Türkçe, the fifth row of the drop-down (English, Deutsch, Español,
// Français, Türkçe, 简体中文), 30 pixels a row under the box.
constexpr ClientPoint kTurkishRow{200, 323};
// The home page's advice under the device indicator.
constexpr ClientBox kAdvice{330, 450, 990, 510};

constexpr const char* kSlotOfA = "56";
const nlohmann::json kF7OnA = nlohmann::json::array({0x40, 0x20});

}  // namespace

class OfflineJourney : public AcceptanceTest {};

TEST_F(OfflineJourney, ChangesMadeBeforeTheKeyboardIsPluggedInReachItWhenItArrives) {
  Plug(false);
  ASSERT_TRUE(StartProgram(false));
  // The strip offers the pages that need no keyboard, the home page says
  // how to connect one.
  ASSERT_TRUE(WaitUntil([&] { return FindWindow() && CountBright(kTabIcons, 120) > 100; }, kDetectionMs))
      << "no tab strip without a keyboard";
  EXPECT_GT(CountBright(kAdvice), 100) << "the home page gives no advice";

  // Settings: the language.
  Click(kSettingsTabWithoutKeyboard);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({110, 150, 290, 188}) > 20; }, kWaitMs)) << "no language box";
  Click(kLanguageBox);
  // The list is painted before it is mapped: once shown it takes the click.
  ASSERT_TRUE(WaitUntil([] { return !ShownWindows("ComboWnd").empty(); }, kWaitMs));
  Click(kTurkishRow);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or("").find("LCID=1055") !=
               std::string::npos;
      },
      kWaitMs))
      << ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or("(no settings)");

  // Keys: A becomes F7 in the current profile, stored at once.
  Click(kKeysTab);
  ASSERT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow)) << "the key page shows no profiles";
  // The window takes the two clicks in order: the key is chosen before
  // the function list sees its click.
  Click(kKeyA);
  Click(kFunctionF7);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto keys = nlohmann::json::parse(RunCtl({"keys", "show", "--json"}), nullptr, false);
        return keys.is_object() && keys.contains("keys") && keys["keys"].size() == 1;
      },
      kWaitMs))
      << "the key's function was not stored";
  EXPECT_TRUE(m_keyboard.Trace("output").empty()) << "something was sent with no keyboard there";

  // The keyboard arrives and gets what was stored.
  Plug(true);
  EXPECT_TRUE(WaitForState(
      [](const nlohmann::json& s) {
        return s.contains("key_map") && s["key_map"].contains(kSlotOfA) && s["key_map"][kSlotOfA] == kF7OnA;
      },
      kDetectionMs + kWaitMs))
      << State().dump();
}
