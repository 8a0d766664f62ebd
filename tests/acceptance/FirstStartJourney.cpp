// A user starts the program for the first time with the keyboard plugged in.
#include "AcceptanceTest.h"

using namespace screen_map;

class FirstStartJourney : public AcceptanceTest {};

TEST_F(FirstStartJourney, ShowsTheWindowWithThreeProfilesFindsTheKeyboardAndSendsAProfile) {
  ASSERT_TRUE(StartProgram()) << "no window, or the key page never came";
  EXPECT_EQ(m_window.width, kWindowWidth);
  EXPECT_EQ(m_window.height, kWindowHeight);

  // Three profiles in the list, the first one current; nothing below them.
  for (int row = 0; row < 3; ++row) EXPECT_GT(CountBright(ProfileRowText(row)), 20) << "profile row " << row;
  EXPECT_EQ(CountBright(ProfileRowText(3)), 0);
  EXPECT_TRUE(NearColour(Pixel(ProfileRow(0)), kSelectedRow, 24));
  EXPECT_FALSE(NearColour(Pixel(ProfileRow(1)), kSelectedRow, 24));
  // The store holds them too, as another program reads it.
  int exitCode = -1;
  const auto profiles = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}, &exitCode), nullptr, false);
  EXPECT_EQ(exitCode, 0);
  ASSERT_TRUE(profiles.is_array()) << profiles.dump();
  EXPECT_EQ(profiles.size(), 3u);

  // The home page says the keyboard is there: its text and a lit lamp.
  Click(kHomeTab);
  EXPECT_TRUE(WaitForPixel(kIndicatorLamp, kIndicatorOn, 3000, 40));
  EXPECT_GT(CountBright(kStatusText), 50);

  // Nothing is written at start; choosing the second profile sends its key
  // map, in which a fresh profile leaves every key its own function.
  Click(kKeysTab);
  ASSERT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow));
  EXPECT_TRUE(m_keyboard.Trace("output").empty());
  Click(ProfileRow(1));
  EXPECT_TRUE(WaitForPixel(ProfileRow(1), kSelectedRow));
  EXPECT_TRUE(WaitForPixelGone(ProfileRow(0), kSelectedRow));
  ASSERT_TRUE(WaitUntil([&] { return !m_keyboard.Trace("output").empty(); }, kWaitMs));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s.value("family", "") == "command"; }));
  EXPECT_TRUE(State()["key_map"].empty()) << State()["key_map"].dump();
  EXPECT_TRUE(State()["macros"].empty());
}
