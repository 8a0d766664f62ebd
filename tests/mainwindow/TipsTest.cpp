// Tips show wherever the pointer comes from: onto a key from the page
// around the keyboard, not only when the pointer enters the window from
// outside.
#include "MainWindowFixture.h"
#include "app/ControlIds.h"
#include "app/pages/CustomKeyPage.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

constexpr int kCustomKeyTab = 1;
constexpr int kA = 0x04;

CPoint Centre(CRect r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

bool Shown(const wchar_t* title) {
  for (platform::WindowHandle handle : platform::FindWindowsByTitle(title)) {
    const platform::Window* window = platform::WindowFromHandle(handle);
    if (window && window->IsVisible()) return true;
  }
  return false;
}

}  // namespace

class TipsTest : public MainWindowTest {
 protected:
  // Moves the pointer to a client point in a few steps, each read by the
  // window, as a hand moves.
  void MoveThrough(std::initializer_list<CPoint> points) {
    for (const CPoint client : points) {
      const CPoint p = m_dialog->ClientToScreen(client);
      EXPECT_TRUE(MovePointer(p.x, p.y));
      PumpUntilIdle();
    }
  }
};

TEST_F(TipsTest, AKeyShowsItsTipWhenReachedFromThePage) {
  KeyboardDlg& dialog = Start();
  dialog.SelectTabIndex(kCustomKeyTab);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kCustomKeyTab; }));
  PumpUntilIdle();
  KeyboardCtrl* keyboard = dialog.CustomKey().Keyboard();
  CRect key;
  for (KEY_INFO* info : keyboard->GetKeyItems()) {
    if (static_cast<int>(info->keyCode) == kA) key = keyboard->KeyWindowRect(*info);
  }
  ASSERT_FALSE(key.IsRectEmpty());
  const CRect board = keyboard->GetRect();
  // From the page above the keyboard down onto the key.
  MoveThrough({CPoint(Centre(key).x, board.top - 30), CPoint(Centre(key).x, board.top - 10)});
  ASSERT_FALSE(Shown(L"KeyboardTip Window"));
  MoveThrough({Centre(key), CPoint(Centre(key).x + 1, Centre(key).y), CPoint(Centre(key).x + 2, Centre(key).y)});
  EXPECT_TRUE(PumpUntil([] { return Shown(L"KeyboardTip Window"); })) << "no tip on the key";
}

// The connection icon lies on the header: the pointer that comes onto it
// along the header, never leaving the window, brings its tip.
TEST_F(TipsTest, TheConnectionIconShowsItsTipWhenReachedFromTheHeader) {
  KeyboardDlg& dialog = Start();
  MControl* icon = dialog.GetControl(FrameId::ModeIcon);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return icon->IsVisible() && !icon->GetTooltip().empty(); })) << "no connection icon";
  const CRect r = icon->GetRect();
  const int y = Centre(r).y;
  // From the header left of the icon, onto it.
  MoveThrough({CPoint(r.left - 40, y), CPoint(r.left - 20, y), CPoint(r.left - 5, y)});
  const ToolTipWindow* tip = dialog.GetPaintManager().GetToolTipWindow();
  ASSERT_FALSE(tip && tip->IsShown() && tip->GetText() == icon->GetTooltip()) << "a tip before the icon was reached";
  MoveThrough({Centre(r), CPoint(Centre(r).x + 1, y), CPoint(Centre(r).x + 2, y)});
  EXPECT_TRUE(PumpUntil([&] {
    const ToolTipWindow* shown = dialog.GetPaintManager().GetToolTipWindow();
    return shown && shown->IsShown() && shown->GetText() == icon->GetTooltip();
  })) << "no tip on the connection icon";
}
