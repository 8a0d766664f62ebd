// The list box with its icon column on a real window: press and release on
// a row, right release on and off the rows, the bar and the wheel, the
// double click of the plain list, and the index rules.
#include <gtest/gtest.h>

#include <memory>

#include "ListsTestSupport.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MListBox.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Manager.h"

namespace {

constexpr unsigned kListId = 50;
constexpr CRect kListRect(20, 20, 320, 340);  // 10 rows of 32

class ListBoxTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open());
    panel = dialog.AddPanel(51, kListRect);
    ASSERT_NE(panel, nullptr);
    list = dynamic_cast<DListBox*>(panel->CreateControl(L"DListBox", kListId, kListRect, L"", 1, 1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SetImage(L"icon/icon_circle.png", 2), 1);
    EXPECT_EQ(list->SetImage(L"icon/no_such_picture.png", 2), 0);
    panel->Relayout();
  }
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) list->AddString(L"Profile " + std::to_wstring(i), 500L + i, 0);
  }
  CPoint Screen(CPoint client) const { return dialog.ClientToScreen(client); }

  ListsDialog dialog;
  MPanel* panel = nullptr;
  DListBox* list = nullptr;
};

TEST_F(ListBoxTest, PressAndReleaseOnARowSelectItAndReport) {
  AddRows(4);
  ASSERT_TRUE(PumpUntilSettled());
  ClickAt(Screen(Centre(list->GetRowRect(2))));
  ASSERT_TRUE(PumpUntil([&] { return dialog.From(kListId).size() >= 2; }));
  EXPECT_EQ(dialog.From(kListId), (std::vector<Notification>{{kListId, CN_PRESS, 2, 0}, {kListId, CN_CLICK, 2, 0}}));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(list->GetCurData(), 502);
  // The selected row is filled with the select colour.
  const Canvas& image = dialog.GetPaintManager().GetPaintImage();
  const CRect row = list->GetRowRect(2);
  ASSERT_TRUE(PumpUntil([&] { return image.GetColor(row.right - 20, row.top + 3) == Manager::GetSelectColor(); }));
}

// A right release marks the row under the pointer (none off every row)
// while its notification is handled, where the application runs the row's
// menu; the selection is the one before afterwards, unless the handler
// chose a row itself.
TEST_F(ListBoxTest, RightReleaseMarksTheRowOnlyWhileItIsHandled) {
  struct Case {
    const char* what;
    int row;          // released on; -1 below the rows
    int chosen;       // what the handler selects, -1 nothing
    int afterwards;   // the selection then
  };
  const Case cases[] = {
      {"on another row", 0, -1, 1},
      {"off every row", -1, -1, 1},
      {"on the selected row", 1, -1, 1},
      {"the handler chose a row", 0, 2, 2},
      // As a page does that rebuilds its rows and marks its current one,
      // which now stands where the pointer was.
      {"the handler chose the row released on", 0, 0, 0},
  };
  AddRows(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->SetCurSel(1);
    dialog.notifications.clear();
    auto during = std::make_shared<int>(-2);
    dialog.onNotification = [&, during](const Notification& n) {
      if (n.code != CN_RCLICK) return;
      *during = list->GetCurSel();
      if (c.chosen >= 0) list->SetCurSel(c.chosen);
    };
    const CPoint at =
        c.row >= 0 ? Centre(list->GetRowRect(c.row)) : CPoint(kListRect.left + 100, kListRect.bottom - 10);
    ClickAt(Screen(at), 3);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.From(kListId).empty(); }));
    EXPECT_EQ(dialog.From(kListId).back(), (Notification{kListId, CN_RCLICK, static_cast<unsigned>(c.row), 0}));
    EXPECT_EQ(*during, c.row) << "the row is not marked while its menu would be open";
    EXPECT_EQ(list->GetCurSel(), c.afterwards);
  }
  dialog.onNotification = nullptr;
}

TEST_F(ListBoxTest, ThirtyRowsShowTheBarStartAtTheEndAndScrollByTheWheel) {
  AddRows(30);
  CScrollVertical* bar = list->GetScrollVertical();
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetRange(), 30 * 32);
  EXPECT_EQ(list->GetRowRect(29).bottom, kListRect.bottom);
  // The bar takes 7 pixels from the rows.
  EXPECT_EQ(list->GetRowRect(29).Width(), kListRect.Width() - 7);
  // Each notch moves three rows, and the rows in view are drawn anew at
  // their new places: the selected row's fill moves with the row, whole,
  // and nothing of it stays behind.
  const Canvas& image = dialog.GetPaintManager().GetPaintImage();
  const ARGB select = Manager::GetSelectColor();
  const int overflow = 30 * 32 - kListRect.Height();
  // Over the top row: a hovered row is filled too, until the wheel moves
  // the rows from under the pointer.
  const CPoint overRows = Screen(CPoint(kListRect.left + 100, kListRect.top + 5));
  const int x = kListRect.left + 150;
  const auto filledRows = [&] {
    int filled = 0;
    for (int y = kListRect.top; y < kListRect.bottom; ++y) filled += image.GetColor(x, y) == select;
    return filled;
  };
  for (int notch = 1; notch <= 4; ++notch) {
    SCOPED_TRACE("notch " + std::to_string(notch));
    const int selected = list->GetScroll().first + 2;
    list->SetCurSel(selected);
    ASSERT_TRUE(PumpUntil([&] { return filledRows() >= 32; }));
    Wheel(overRows, false);
    ASSERT_TRUE(PumpUntil([&] { return list->GetScroll().offset == overflow - 3 * 32 * notch; }))
        << "offset " << list->GetScroll().offset;
    const CRect row = list->GetRowRect(selected);
    ASSERT_EQ(row.top, kListRect.top + 5 * 32 - (list->GetScroll().offset % 32));
    ASSERT_TRUE(PumpUntil([&] {
      return filledRows() == 32 && image.GetColor(x, row.top) == select && image.GetColor(x, row.bottom - 1) == select;
    })) << "the selected row is not drawn whole at " << row.top << " alone (" << filledRows() << " pixels)";
  }
  // At the top the last notch moves only what is left.
  Wheel(Screen(Centre(kListRect)), false, 4);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 0; }));
  EXPECT_EQ(list->GetRowRect(0).top, kListRect.top);
}

TEST_F(ListBoxTest, IndexRulesAndSearches) {
  AddRows(3);
  EXPECT_EQ(list->InsertString(4, L"x", 0, 0), -1);
  EXPECT_EQ(list->InsertString(-2, L"x", 0, 0), -1);
  EXPECT_EQ(list->InsertString(1, L"Inserted", 0, 77), 3);
  EXPECT_EQ(list->GetItemText(1), L"Inserted");
  EXPECT_EQ(list->FindString(L"Profile 2"), 3);
  EXPECT_EQ(list->FindItemData(77), 1);
  EXPECT_EQ(list->FindItemData(12345), -1);
  EXPECT_EQ(list->SetCurData(77), 1);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(list->SetCurData(12345), -1);
  EXPECT_EQ(list->SetCurSel(4), 0);
  EXPECT_EQ(list->SetCurSel(-1), 1);
  EXPECT_EQ(list->GetCurData(), 0);
  EXPECT_EQ(list->GetItemText(9), L"");
  EXPECT_EQ(list->GetItemData(9), 0);
  EXPECT_EQ(list->ModifyItemString(9, L"x"), 0);
  EXPECT_EQ(list->ModifyItemString(0, L"Changed"), 1);
  EXPECT_EQ(list->GetItemText(0), L"Changed");
  EXPECT_EQ(list->SwapItem(0, 3), 1);
  EXPECT_EQ(list->GetItemText(3), L"Changed");
  EXPECT_EQ(list->DeleteItem(4), 0);
  EXPECT_EQ(list->DeleteItem(0), 1);
  EXPECT_EQ(list->GetItemCount(), 3);
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
}

// A renamed row shows its new text at the next paint, not the picture of
// the old one.
TEST_F(ListBoxTest, AChangedRowTextIsWhatThePaintShows) {
  AddRows(3);
  ASSERT_TRUE(PumpUntilSettled());
  const Canvas& image = dialog.GetPaintManager().GetPaintImage();
  auto rowPixels = [&](int index) {
    const CRect r = list->GetRowRect(index);
    std::vector<ARGB> pixels;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left + 50; x < r.right; ++x) pixels.push_back(image.GetColor(x, y));
    }
    return pixels;
  };
  const auto before = rowPixels(1);
  ASSERT_EQ(list->ModifyItemString(1, L"Renamed row"), 1);
  list->UpdateControl(1);
  ASSERT_TRUE(PumpUntilSettled());
  EXPECT_NE(rowPixels(1), before);
  ASSERT_EQ(list->ModifyItemString(1, L"Profile 1"), 1);
  list->UpdateControl(1);
  ASSERT_TRUE(PumpUntilSettled());
  EXPECT_EQ(rowPixels(1), before);
}

TEST_F(ListBoxTest, APlainListReportsADoubleClickWithTheRow) {
  auto* plain = dynamic_cast<MListBox*>(
      dialog.CreateControl(L"MListBox", 52, CRect(400, 20, 580, 200), L"", 1, 1));
  ASSERT_NE(plain, nullptr);
  for (const wchar_t* t : {L"English", L"Türkçe", L"Deutsch"}) plain->AddString(t, 0);
  ASSERT_TRUE(PumpUntilSettled());
  const CPoint row1 = Screen(Centre(plain->GetRowRect(1)));
  ClickAt(row1);
  ClickAt(row1);
  ASSERT_TRUE(PumpUntil([&] { return dialog.From(52).size() >= 4; }));
  // Press, release, the double click, then its release.
  EXPECT_EQ(dialog.From(52), (std::vector<Notification>{{52, CN_PRESS, 1, 0},
                                                        {52, CN_CLICK, 1, 0},
                                                        {52, CN_DBLCLK, 1, 0},
                                                        {52, CN_CLICK, 1, 0}}));
  EXPECT_EQ(plain->GetCurSel(), 1);
}

}  // namespace
