// A user pulls the keyboard's cable while the program runs and plugs it in
// again.
#include "AcceptanceTest.h"

using namespace screen_map;

class PlugJourney : public AcceptanceTest {};

TEST_F(PlugJourney, UnplugShowsTheHomePageAndReplugBringsBackAWorkingKeyboard) {
  ASSERT_TRUE(StartProgram());
  ASSERT_GT(CountBright(kTabIcons, 120), 100) << "the tab strip is shown with a keyboard";

  Plug(false);
  // The home page says so: the key page gone, the lamp off.  The strip
  // stays for the pages that need no keyboard.
  ASSERT_TRUE(WaitUntil([&] { return !NearColour(Pixel(ProfileRow(0)), kSelectedRow, 24); }, kDetectionMs))
      << "the key page is still shown";
  EXPECT_TRUE(WaitUntil([&] { return !NearColour(Pixel(kIndicatorLamp), kIndicatorOn, 40); }, kWaitMs));
  EXPECT_GT(CountBright(kStatusText), 50) << "a status text";
  EXPECT_GT(CountBright(kTabIcons, 120), 100) << "the strip is still offered";

  m_keyboard.ClearState();
  m_keyboard.ClearTrace();
  Plug(true);
  ASSERT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow, kDetectionMs)) << "the key page did not come back";
  EXPECT_GT(CountBright(kTabIcons, 120), 100);
  bool reopened = false;
  for (const auto& line : m_keyboard.Trace("open")) reopened |= line.result == 0;
  EXPECT_TRUE(reopened) << "the keyboard's interfaces were opened again";

  // The keyboard takes changes again.
  Click(kLightTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs));
  Click(ModeRow(kBreathingRow));
  EXPECT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.contains("light") && s["light"]["mode_selected"] == true && s["light"]["mode"] == 2;
  })) << State().dump();
}

// Started as the README says, without choosing how devices are followed:
// the virtual keyboard's unplug and plug through its control file still
// reach the window.
TEST_F(PlugJourney, TheVirtualKeyboardsPlugAndUnplugReachTheDefaultMonitor) {
  m_extraEnvironment["KESTREL_DEVICE_MONITOR"] = "";
  ASSERT_TRUE(StartProgram());
  Plug(false);
  EXPECT_TRUE(WaitUntil([&] { return !NearColour(Pixel(ProfileRow(0)), kSelectedRow, 24); }, kDetectionMs))
      << "the unplug was not seen";
  Plug(true);
  EXPECT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow, kDetectionMs)) << "the plug was not seen";
}
