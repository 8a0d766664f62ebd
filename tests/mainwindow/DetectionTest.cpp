// Start, detection, unplugging and plugging in again, as the window shows
// them.
#include "MainWindowFixture.h"
#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/TextIds.h"
#include "app/pages/HomePage.h"
#include "toolkit/controls/CDeviceCtrl.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kKeyboardType = 101;

struct Shown {
  int statusText;
  int tab;
  bool tabStrip;
  int deviceState;
  int indicatorState;  // the keyboard's entry: 1 connected, 2 shown as absent
};

int IndicatorState(KeyboardDlg& dialog) {
  const auto* indicator = dynamic_cast<CDeviceCtrl*>(dialog.GetControl(HomeId::DeviceIndicator));
  if (!indicator || indicator->GetCount() == 0) return -1;
  return indicator->GetItem(0).state;
}

Shown WhatIsShown(KeyboardDlg& dialog) {
  return {dialog.Home().StatusTextId(), dialog.GetCurrentTab(), dialog.Frame().IsTabStripShown(),
          dialog.Home().GetDeviceState(kKeyboardType), IndicatorState(dialog)};
}

void ExpectShown(KeyboardDlg& dialog, const Shown& expected) {
  const Shown shown = WhatIsShown(dialog);
  EXPECT_EQ(shown.statusText, expected.statusText);
  EXPECT_EQ(shown.tab, expected.tab);
  EXPECT_EQ(shown.tabStrip, expected.tabStrip);
  EXPECT_EQ(shown.deviceState, expected.deviceState);
  EXPECT_EQ(shown.indicatorState, expected.indicatorState);
  // Where the library already has the status text control, it says the same.
  if (MControl* status = dialog.GetControl(HomeId::Status)) {
    EXPECT_EQ(ui::GetText(status), GetLanguageString(kLanguageSection, expected.statusText));
  }
}

const Shown kConnected{TextId::StatusConnected, 1, true, 1, 1};
// Without a keyboard the strip stays for the pages that work on the store.
const Shown kNotConnected{TextId::StatusNotConnected, 0, true, 0, 2};

}  // namespace

TEST_F(MainWindowTest, StartDetectsTheKeyboardAndOpensTheCustomKeyPage) {
  KeyboardDlg& dialog = Start();
  ExpectShown(dialog, kConnected);
  EXPECT_EQ(dialog.Frame().PageTitleTextId(), TextId::TabCustomKey);
}

TEST_F(MainWindowTest, StartWithoutKeyboardStaysHome) {
  Plug(false);
  KeyboardDlg& dialog = Start();
  ExpectShown(dialog, kNotConnected);
  EXPECT_EQ(dialog.Frame().PageTitleTextId(), 0);
}

TEST_F(MainWindowTest, UnplugReturnsHomeAndPlugInComesBack) {
  KeyboardDlg& dialog = Start();
  ASSERT_EQ(dialog.GetCurrentTab(), 1);

  Plug(false);
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 0; }, kDetectionMs));
  ExpectShown(dialog, kNotConnected);

  Plug(true);
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 1; }, kDetectionMs));
  ExpectShown(dialog, kConnected);
}

TEST_F(MainWindowTest, KeyboardThatCannotBeOpenedShowsTheFix) {
  m_control.Set(std::string("keyboard=blocked\nmodes=0\ndeny_open=all\n"));
  KeyboardDlg& dialog = Start();
  EXPECT_EQ(dialog.GetPresence().status, DeviceStatus::PresentNotAccessible);
  EXPECT_EQ(dialog.Home().GetStatus(), DeviceStatus::PresentNotAccessible);
  EXPECT_EQ(dialog.Home().StatusTextId(), TextId::StatusNotConnected);
  EXPECT_EQ(dialog.GetCurrentTab(), 0);
  // Both language files say what is wrong and how to fix it.
  for (const int language : {1033, 1055}) {
    const std::wstring folder = platform::FromUtf8(KESTREL_RUNTIME_DIR "/language/");
    EXPECT_FALSE(ReadLanguageString(folder, language, kLanguageSection, TextId::StatusNotAccessible).empty());
    EXPECT_NE(ReadLanguageString(folder, language, kLanguageSection, TextId::AccessFix).find(L"sudo make install-udev"),
              std::wstring::npos)
        << language;
  }
}
