// The settings page offers every scale, and marks the ones at which the
// window would not fit this screen's work area: on the tests' 1920 x 1080
// screen a 1280 x 720 window fits up to 150 %, not at 200 %.
#include "MainWindowFixture.h"
#include "app/pages/SettingsPage.h"
#include "toolkit/controls/MComboBox.h"

TEST_F(MainWindowTest, AScaleTooLargeForTheScreenIsOfferedWithAWarning) {
  KeyboardDlg& dialog = Start();
  dialog.SelectTabIndex(4);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 4; }));
  PumpUntilIdle();
  auto* box = dynamic_cast<MComboBox*>(dialog.GetControl(SettingsPage::kScale));
  ASSERT_NE(box, nullptr);
  const platform::Rect work = platform::GetWorkArea();
  ASSERT_EQ(work.Width(), 1920) << "the test expects the tests' 1920 x 1080 screen";
  ASSERT_EQ(work.Height(), 1080);
  const std::wstring warning = Text(198);
  struct Case {
    long percent;
    bool warned;
  };
  for (const Case c : {Case{100, false}, Case{125, false}, Case{150, false}, Case{200, true}}) {
    const int index = box->FindData(c.percent);
    ASSERT_GE(index, 0) << c.percent << " % is not offered";
    const std::wstring text = box->GetItemText(index).c_str();
    EXPECT_EQ(text.find(warning) != std::wstring::npos, c.warned) << platform::ToUtf8(text);
  }
}
