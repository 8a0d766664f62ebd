// A user starts the program a second time while it runs: the running
// window comes to the front and no second window appears.
#include "AcceptanceTest.h"

using namespace screen_map;

class HandOverJourney : public AcceptanceTest {};

TEST_F(HandOverJourney, ASecondStartBringsTheFirstWindowToTheFront) {
  ASSERT_TRUE(StartProgram());
  // Another program's window covers the main window (there is no window
  // manager on the test's X server, so nothing else would move it).
  KestrelProcess cover;
  ASSERT_TRUE(cover.Start("xmessage",
                          {"-geometry",
                           std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight) + "+" +
                               std::to_string(m_window.x) + "+" + std::to_string(m_window.y),
                           "-bg", "white", "covering window"},
                          {}, Path("logs/cover.log")));
  ASSERT_TRUE(WaitUntil([&] { return Brightness(Pixel(ProfileRow(2))) > 240; }, kWaitMs)) << "the cover did not show";

  KestrelProcess second;
  ASSERT_TRUE(StartSecond(second));
  const auto exitCode = second.WaitForExit(10000);
  ASSERT_TRUE(exitCode.has_value()) << "the second start keeps running";
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_program.IsRunning());
  // The first window is on top again, where it was, and it is the only one.
  EXPECT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow));
  EXPECT_LT(Brightness(Pixel(ProfileRow(2))), 100);
  const auto windows = MainWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].id, m_window.id);
  cover.Stop();
}
