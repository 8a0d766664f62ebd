// The vertical tab strip with three pages on a real window: a click on a
// tab switches pages and notifies, hover lights a tab, hidden tabs give up
// their place.
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/controls/MTabLayout.h"
#include "toolkit/core/ControlNotify.h"

namespace {

constexpr unsigned kTabId = 49;
constexpr CRect kStrip(10, 10, 90, 400);
constexpr int kStripWidth = 80;
constexpr int kItemHeight = 70;

class TabCtrlTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open());
    tabs = dynamic_cast<MTabCtrl*>(dialog.CreateControl(L"MTabCtrl", kTabId, kStrip, L"", 1, 1));
    ASSERT_NE(tabs, nullptr);
    tabs->SetTabType(TAB_VERTICAL);
    tabs->SetTabCtrlWidth(kStripWidth);
    tabs->SetTabCtrlHeight(kItemHeight);
    const wchar_t* icons[3] = {L"icon/tab_home.png", L"icon/tab_macro.png", L"icon/tab_light.png"};
    const wchar_t* names[3] = {L"Home", L"Macro", L"Light"};
    for (int i = 0; i < 3; ++i) {
      auto* page = dynamic_cast<MTabLayout*>(
          dialog.CreateControl(L"MTabLayout", 60 + i, CRect(100, 10, 500, 400), L"", 0, 1));
      ASSERT_NE(page, nullptr);
      // A page holds controls; the strip shows and hides it whole.
      ASSERT_NE(page->CreateControl(L"CArea", 70 + i, CRect(120, 30, 300, 130), L"", 1, 1), nullptr);
      pages[i] = page;
      tabs->InsertItem(100 + i, names[i], icons[i], page, 4, 0);
    }
    tabs->SetSelectItem(0);
    dialog.notifications.clear();
  }
  CPoint Screen(CPoint client) const { return dialog.ClientToScreen(client); }

  ListsDialog dialog;
  MTabCtrl* tabs = nullptr;
  MTabLayout* pages[3] = {};
};

TEST_F(TabCtrlTest, ItemsStackWithIdsAndInfo) {
  ASSERT_EQ(tabs->GetItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TabItemInfo* info = tabs->GetItemInfo(i);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->rect, CRect(kStrip.left, kStrip.top + i * (kItemHeight + 1), kStrip.left + kStripWidth,
                                kStrip.top + i * (kItemHeight + 1) + kItemHeight));
    EXPECT_EQ(tabs->GetItemID(i), static_cast<int>(100 + i));
    EXPECT_NE(info->image, nullptr);
    EXPECT_EQ(info->sliceWidth, 32);
  }
  EXPECT_EQ(tabs->GetItemInfo(3), nullptr);
  EXPECT_EQ(tabs->GetItemInfo(-1), nullptr);
  EXPECT_EQ(tabs->GetItemID(3), 0);
  EXPECT_EQ(tabs->SetItemText(3, L"x"), 0);
  EXPECT_EQ(tabs->SetSelectItem(7), 0);  // refused: the current one is returned
  EXPECT_TRUE(dialog.notifications.empty());
}

TEST_F(TabCtrlTest, AClickSwitchesPagesAndNotifies) {
  EXPECT_TRUE(pages[0]->IsVisible());
  EXPECT_FALSE(pages[1]->IsVisible());
  const CRect item2 = tabs->GetItemInfo(2)->rect;
  ClickAt(Screen(Centre(item2)));
  ASSERT_TRUE(PumpUntil([&] { return !dialog.From(kTabId).empty(); }));
  EXPECT_EQ(dialog.From(kTabId), (std::vector<Notification>{{kTabId, CN_CLICK, 2, 0}}));
  EXPECT_EQ(tabs->GetSelectItem(), 2);
  EXPECT_FALSE(pages[0]->IsVisible());
  EXPECT_FALSE(pages[1]->IsVisible());
  EXPECT_TRUE(pages[2]->IsVisible());
  // A click on the selected tab changes nothing and sends nothing.
  ClickAt(Screen(Centre(item2)));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(100);
  EXPECT_EQ(dialog.From(kTabId).size(), 1u);
}

TEST_F(TabCtrlTest, HoverAndSelectionShowTheLitColumn) {
  const Canvas& image = dialog.GetPaintManager().GetPaintImage();
  // Caption rows: white when normal, blue when hovered or selected.
  auto captionHasColour = [&](int item, ARGB colour) {
    const CRect r = tabs->GetItemInfo(item)->rect;
    for (int y = r.top + 40; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (image.GetColor(x, y) == colour) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return captionHasColour(0, 0xFF11A9FD) && captionHasColour(1, 0xFFFFFFFF); }));
  EXPECT_FALSE(captionHasColour(1, 0xFF11A9FD));
  MoveTo(Screen(Centre(tabs->GetItemInfo(1)->rect)));
  ASSERT_TRUE(PumpUntil([&] { return tabs->GetHoverItem() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return captionHasColour(1, 0xFF11A9FD); }));
  MoveTo(Screen(CPoint(600, 450)));
  ASSERT_TRUE(PumpUntil([&] { return tabs->GetHoverItem() == -1; }));
}

TEST_F(TabCtrlTest, HiddenItemsGiveUpTheirPlace) {
  tabs->SetItemVisible(1, 0);
  EXPECT_EQ(tabs->GetItemVisible(1), 0);
  EXPECT_TRUE(tabs->GetItemInfo(1)->rect.IsRectEmpty());
  EXPECT_EQ(tabs->GetItemInfo(2)->rect.top, kStrip.top + kItemHeight + 1);
  // A point where the hidden item was now is item 2's.
  ClickAt(Screen(CPoint(kStrip.left + 40, kStrip.top + kItemHeight + 20)));
  ASSERT_TRUE(PumpUntil([&] { return tabs->GetSelectItem() == 2; }));
  tabs->SetTopBottomPading(10, 0);
  tabs->SetLeftRightPading(4, 0);
  tabs->RefreshItems();
  EXPECT_EQ(tabs->GetItemInfo(0)->rect.TopLeft(), CPoint(kStrip.left + 4, kStrip.top + 10));
}

}  // namespace
