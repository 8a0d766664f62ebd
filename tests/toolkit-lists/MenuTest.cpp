// The context menu on real windows, run modally as the application runs
// it: a chosen item arrives at the owner as the command message with the
// item's id; Escape, a click outside and disabled items send nothing; the
// arrow keys and Enter choose; the menu grows to its widest text and stays
// on the screen.
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "toolkit/controls/MenuItem.h"
#include "toolkit/controls/MenuWnd.h"

namespace {

constexpr unsigned kCommand = 1500;

class MenuTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open());
  }
  // A menu of four items (ids 11..14) at the point, item 13 disabled.
  MenuWnd* MakeMenu(CPoint at) {
    MenuWnd* menu = MenuWnd::New(&dialog);
    EXPECT_EQ(menu->Create(dialog.GetSafeHwnd(), at, kCommand), 1);
    menu->AddMenu(L"Rename", 11);
    menu->AddMenu(L"Copy", 12);
    menu->AddMenu(L"Export", 13);
    menu->AddMenu(L"Delete", 14);
    menu->EnableItem(13, 0);
    return menu;
  }
  // Runs the menu modally while `script` steps run, one per timer tick.
  void RunWithScript(MenuWnd* menu, std::vector<std::function<void()>> script) {
    size_t step = 0;
    dialog.onTimer = [&] {
      if (step < script.size()) script[step]();
      // A menu the script failed to close is closed by Escape, so a
      // failing test ends.
      if (step == script.size() + 15) PressKey(kVkEscape);
      ++step;
    };
    dialog.SetTimer(ListsDialog::kScriptTimer, 120);
    menu->ShowModal(1);  // the menu is gone once this returns
    dialog.KillTimer(ListsDialog::kScriptTimer);
    dialog.onTimer = nullptr;
    EXPECT_TRUE(PumpUntilSettled());
  }

  ListsDialog dialog;
};

TEST_F(MenuTest, FourItemsMakeA152PixelWindowThatGrowsForLongText) {
  MenuWnd* menu = MakeMenu(CPoint(150, 150));
  EXPECT_TRUE(PumpUntil([&] { return menu->GetWindowRect() == CRect(150, 150, 450, 302); }))
      << menu->GetWindowRect().Height();
  EXPECT_EQ(menu->GetWindowTextW(), L"Menu Window");
  menu->AddMenu(L"A very long menu entry that is wider than three hundred pixels", 15);
  EXPECT_GT(menu->GetMenuWidth(), 300);
  EXPECT_TRUE(PumpUntil([&] {
    return menu->GetWindowRect().Size() == CSize(menu->GetMenuWidth(), 12 + 5 * 35);
  }));
  RunWithScript(menu, {[] { PressKey(kVkEscape); }});
  EXPECT_TRUE(dialog.posted.empty());
}

TEST_F(MenuTest, AClickedItemArrivesAsTheOwnersCommandMessage) {
  const CPoint at = dialog.ClientToScreen(CPoint(60, 60));
  MenuWnd* menu = MakeMenu(at);
  // Item 12 is the second row: y 6 + 35 .. 6 + 70.
  RunWithScript(menu, {[&] { ClickAt(CPoint(at.x + 50, at.y + 6 + 35 + 17)); }});
  ASSERT_TRUE(PumpUntil([&] { return !dialog.posted.empty(); }));
  EXPECT_EQ(dialog.posted, (std::vector<Notification>{{kCommand, 0, 0, 12}}));
}

TEST_F(MenuTest, HoverLightsAnItem) {
  const CPoint at = dialog.ClientToScreen(CPoint(60, 60));
  MenuWnd* menu = MakeMenu(at);
  int lit = -1;
  ARGB band = 0, other = 0;
  RunWithScript(menu, {[&] { MoveTo(CPoint(at.x + 50, at.y + 6 + 17)); },
                       [&] {
                         auto* item = dynamic_cast<MenuItem*>(menu->GetControl(11));
                         lit = item ? item->GetState() : -1;
                         // The hovered row carries the select colour band; the next does not.
                         const Canvas& image = menu->GetPaintManager().GetPaintImage();
                         band = image.GetColor(4, 6 + 3);
                         other = image.GetColor(4, 6 + 35 + 3);
                         PressKey(kVkEscape);
                       }});
  EXPECT_EQ(lit, 1);
  EXPECT_EQ(band, 0xFF10A8FDu);
  EXPECT_NE(other, 0xFF10A8FDu);
  EXPECT_TRUE(dialog.posted.empty());
}

TEST_F(MenuTest, EscapeADisabledItemAndAClickOutsideSendNothing) {
  const CPoint at = dialog.ClientToScreen(CPoint(60, 60));
  // The disabled third item takes the click and the menu stays; Escape then closes it.
  RunWithScript(MakeMenu(at), {[&] { ClickAt(CPoint(at.x + 50, at.y + 6 + 70 + 17)); },
                               [&] { PressKey(kVkEscape); }});
  RunWithScript(MakeMenu(at), {[&] { ClickAt(dialog.ClientToScreen(CPoint(500, 450))); }});
  EXPECT_TRUE(dialog.posted.empty());
  EXPECT_TRUE(dialog.notifications.empty());
}

TEST_F(MenuTest, ArrowKeysSkipDisabledItemsAndEnterChooses) {
  // Down x3 from nothing: 11, 12, then 14 (13 is disabled).
  RunWithScript(MakeMenu(CPoint(200, 200)), {[] {
                                               PressKey(kVkDown);
                                               PressKey(kVkDown);
                                               PressKey(kVkDown);
                                               PressKey(kVkReturn);
                                             }});
  ASSERT_TRUE(PumpUntil([&] { return !dialog.posted.empty(); }));
  EXPECT_EQ(dialog.posted, (std::vector<Notification>{{kCommand, 0, 0, 14}}));
}

TEST_F(MenuTest, NearTheScreenEdgeItOpensTowardsTheInside) {
  const platform::Rect work = platform::GetWorkArea();
  MenuWnd* menu = MakeMenu(CPoint(work.right - 10, work.bottom - 10));
  const CRect inside(work.right - 310, work.bottom - 162, work.right - 10, work.bottom - 10);
  EXPECT_TRUE(PumpUntil([&] { return menu->GetWindowRect() == inside; }));
  RunWithScript(menu, {[] { PressKey(kVkEscape); }});
}

}  // namespace
