// A user closes the window: the program asks once whether closing hides it
// to the tray or ends it, remembers the answer, and acts on it.
#include "AcceptanceTest.h"
#include "tests/tray/TrayHosts.h"

using namespace screen_map;

class CloseJourney : public AcceptanceTest {
 protected:
  // Waits for the close question, picks a choice and confirms.
  bool AnswerQuestion(ClientPoint choice) {
    return ClickInWindow("CloseWindowTipDlg", choice) && ClickInWindow("CloseWindowTipDlg", kConfirmClose);
  }
  std::string StoredSettings() const { return ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or(""); }
  bool MainWindowShown() { return !MainWindows().empty(); }
};

TEST_F(CloseJourney, HideToTheTrayAndBackFromTheTrayIcon) {
  TinyXEmbedTray tray;
  ASSERT_TRUE(tray.Running());
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitUntil([&] { return tray.Docked() != 0; }, kWaitMs)) << "the icon never docked in the tray";
  // The icon is drawn over the tray's green.
  ASSERT_TRUE(m_screen.Capture());
  const int iconPixels =
      m_screen.Count(TinyXEmbedTray::IconCentreX() - 8, TinyXEmbedTray::IconCentreY() - 8,
                     TinyXEmbedTray::IconCentreX() + 8, TinyXEmbedTray::IconCentreY() + 8,
                     [](uint32_t c) { return !NearColour(c, TinyXEmbedTray::kGreen, 10); });
  EXPECT_GT(iconPixels, 30);

  // The first close asks; hiding to the tray is the answer offered first.
  Click(kCloseButton);
  ASSERT_TRUE(AnswerQuestion(kHideChoice));
  EXPECT_TRUE(WaitUntil([&] { return !MainWindowShown(); }, kWaitMs)) << "the window is still shown";
  EXPECT_TRUE(m_program.IsRunning());
  EXPECT_NE(StoredSettings().find("exit_mode=1"), std::string::npos) << StoredSettings();

  // A click on the tray icon brings the window back as it was.
  ClickScreen(TinyXEmbedTray::IconCentreX(), TinyXEmbedTray::IconCentreY());
  ASSERT_TRUE(WaitUntil([&] { return FindWindow(); }, kWaitMs)) << "the tray icon did not show the window";
  EXPECT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow));

  // The answer is kept: the next close hides at once, without a question.
  Click(kCloseButton);
  EXPECT_TRUE(WaitUntil([&] { return !MainWindowShown(); }, kWaitMs));
  EXPECT_TRUE(ShownWindows("CloseWindowTipDlg").empty());
  EXPECT_TRUE(m_program.IsRunning());
}

TEST_F(CloseJourney, ChoosingExitEndsTheProgramNowAndAtTheNextClose) {
  ASSERT_TRUE(StartProgram());
  Click(kCloseButton);
  ASSERT_TRUE(AnswerQuestion(kExitChoice));
  const auto exitCode = m_program.WaitForExit(kWaitMs);
  ASSERT_TRUE(exitCode.has_value()) << "the program still runs";
  EXPECT_EQ(*exitCode, 0);
  EXPECT_NE(StoredSettings().find("exit_mode=2"), std::string::npos) << StoredSettings();

  // Started again, the close button ends it without asking.
  ASSERT_TRUE(StartProgram());
  Click(kCloseButton);
  const auto second = m_program.WaitForExit(kWaitMs);
  ASSERT_TRUE(second.has_value()) << "the program still runs";
  EXPECT_EQ(*second, 0);
}
