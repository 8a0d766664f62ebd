// The window while no keyboard can be used (none connected, or one this user
// may not open): the pages that work on the store stay in reach and the
// home page says what to do; and, with a keyboard, the caption's icon shows
// the mode it is connected in.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "MainWindowFixture.h"
#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/TextIds.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/HomePage.h"
#include "app/pages/SettingsPage.h"
#include "platform/ScreenCapture.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kKeysTab = 1;
constexpr int kMacrosTab = 2;
constexpr int kLightTab = 3;
constexpr int kSettingsTab = 4;

struct NoKeyboardCase {
  const char* name;
  const char* control;  // the virtual keyboard's control file
  DeviceStatus status;
  int adviceText;
};

const NoKeyboardCase kNoKeyboardCases[] = {
    {"Absent", "modes=\n", DeviceStatus::Absent, TextId::ConnectAdvice},
    {"NotAccessible", "modes=0\ndeny_open=all\n", DeviceStatus::PresentNotAccessible, TextId::AccessFix},
};

// The screen's pixels inside the control's rectangle, row by row.
std::vector<uint32_t> PixelsOf(KeyboardDlg& dialog, MControl* control) {
  auto capture = platform::ScreenCapture::Open();
  platform::ScreenPixels screen;
  if (!capture || !capture->Capture(screen)) return {};
  const CRect r = control->GetRect();
  const CPoint origin = dialog.ClientToScreen(CPoint(r.left, r.top));
  std::vector<uint32_t> pixels;
  for (int y = origin.y; y < origin.y + r.Height(); ++y) {
    for (int x = origin.x; x < origin.x + r.Width(); ++x) {
      if (x >= 0 && y >= 0 && x < screen.width && y < screen.height) pixels.push_back(screen.pixels[y * screen.stride + x]);
    }
  }
  return pixels;
}

int CountBright(const std::vector<uint32_t>& pixels) {
  int count = 0;
  for (const uint32_t c : pixels) count += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3 > 110;
  return count;
}

}  // namespace

class NoKeyboardTest : public MainWindowTest, public ::testing::WithParamInterface<NoKeyboardCase> {
 protected:
  MTabCtrl* Strip() { return dynamic_cast<MTabCtrl*>(m_dialog->GetControl(FrameId::TabStrip)); }

  // A real click on the tab at `index` of the strip, wherever the strip
  // shows it now.
  void ClickTab(int index) {
    MTabCtrl* strip = Strip();
    ASSERT_NE(strip, nullptr);
    const CRect item = strip->GetItemInfo(index)->rect;
    ASSERT_FALSE(item.IsRectEmpty()) << "tab " << index << " is not in the strip";
    ClickAt(CPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->GetCurrentTab() == index; })) << "tab " << index;
  }
};

TEST_P(NoKeyboardTest, StorePagesStayInReachAndTheHomePageSaysWhatToDo) {
  const NoKeyboardCase& c = GetParam();
  m_control.Set(std::string("keyboard=") + c.name + "\n" + c.control);
  KeyboardDlg& dialog = Start();
  ASSERT_EQ(dialog.GetPresence().status, c.status);

  // Home shows first, with the advice in the window's language.
  EXPECT_EQ(dialog.GetCurrentTab(), 0);
  EXPECT_EQ(ui::GetText(dialog.GetControl(HomeId::Status)), Text(TextId::StatusNotConnected));
  EXPECT_EQ(dialog.Home().AdviceText(), Text(c.adviceText));
  EXPECT_FALSE(Text(c.adviceText).empty());

  // The strip offers the keys, the macros and the settings; the light page
  // needs the keyboard.
  ASSERT_TRUE(dialog.Frame().IsTabStripShown());
  ASSERT_NE(Strip(), nullptr);
  for (const int tab : {kKeysTab, kMacrosTab, kSettingsTab}) {
    EXPECT_TRUE(Strip()->GetItemVisible(tab)) << "tab " << tab;
  }
  EXPECT_FALSE(Strip()->GetItemVisible(kLightTab));

  // Each is reached with a click and shows what the store holds.
  ClickTab(kKeysTab);
  EXPECT_EQ(dialog.CustomKey().Profiles().size(), 3u) << "the factory profiles";
  EXPECT_TRUE(dialog.Home().AdviceText().empty()) << "the advice belongs to the home page";
  ClickTab(kSettingsTab);
  EXPECT_TRUE(ui::IsShown(dialog.GetControl(SettingsPage::kLanguage)));
  ClickTab(0);
  EXPECT_EQ(dialog.Home().AdviceText(), Text(c.adviceText));
}

INSTANTIATE_TEST_SUITE_P(Keyboards, NoKeyboardTest, ::testing::ValuesIn(kNoKeyboardCases),
                         [](const ::testing::TestParamInfo<NoKeyboardCase>& info) { return info.param.name; });

TEST_F(MainWindowTest, TheAdviceFollowsTheKeyboardAndTheLanguage) {
  Plug(false);
  KeyboardDlg& dialog = Start();
  ASSERT_EQ(dialog.Home().AdviceText(), Text(TextId::ConnectAdvice));
  LanguageId = 1055;
  dialog.ApplyLanguage();
  EXPECT_EQ(dialog.Home().AdviceText(), Text(TextId::ConnectAdvice));
  EXPECT_NE(dialog.Home().AdviceText().find(L"klavye"), std::wstring::npos);

  // A keyboard that arrives takes the advice away.
  Plug(true);
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetPresence().status == DeviceStatus::Present; }, kDetectionMs));
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 1; }, kDetectionMs));
  dialog.SelectTabIndex(0);
  EXPECT_TRUE(dialog.Home().AdviceText().empty());
}

// The keyboard is switched from the cable to one wireless mode and the
// other while the program runs; the caption's icon shows each.
TEST_F(MainWindowTest, TheConnectionIconShowsTheModeTheKeyboardIsConnectedIn) {
  KeyboardDlg& dialog = Start();
  MControl* icon = dialog.GetControl(FrameId::ModeIcon);
  ASSERT_NE(icon, nullptr);
  const struct {
    int mode;
    int tipText;
  } modes[] = {{0, TextId::ModeCable}, {1, TextId::ModeWireless}, {2, TextId::ModeWirelessSecond}};
  std::vector<std::vector<uint32_t>> seen;
  for (const auto& m : modes) {
    m_control.Set(std::string("keyboard=modes\nmodes=") + std::to_string(m.mode) + "\n");
    ASSERT_TRUE(PumpUntil(
        [&] {
          const PresenceState state = dialog.GetPresence();
          return state.status == DeviceStatus::Present && state.connectionMode == m.mode &&
                 dialog.IsTaskQueueEmpty() && dialog.Frame().ConnectionModeShown() == m.mode;
        },
        kDetectionMs))
        << "mode " << m.mode;
    PumpUntilIdle();
    ASSERT_TRUE(ui::IsShown(icon)) << "mode " << m.mode;
    EXPECT_EQ(std::wstring(icon->GetTooltip().c_str()), Text(m.tipText)) << "mode " << m.mode;
    // What the screen shows: a picture, and another one for every mode.
    // The screen is read until it shows one (the compositor puts our window
    // on it in its own time), or the time is up.
    std::vector<uint32_t> pixels;
    const auto shownBefore = [&] { return std::find(seen.begin(), seen.end(), pixels) - seen.begin(); };
    PumpUntil([&] {
      pixels = PixelsOf(dialog, icon);
      return CountBright(pixels) > 20 && shownBefore() == static_cast<ptrdiff_t>(seen.size());
    });
    ASSERT_GT(CountBright(pixels), 20) << "no icon on the screen in mode " << m.mode;
    const ptrdiff_t same = shownBefore();
    EXPECT_EQ(same, static_cast<ptrdiff_t>(seen.size()))
        << "mode " << m.mode << " looks like mode " << modes[std::min<size_t>(same, seen.size() - 1)].mode;
    seen.push_back(pixels);
  }
}
