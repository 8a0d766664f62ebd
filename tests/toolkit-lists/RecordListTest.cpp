// The macro record list on a real window: rows, the bar, scrolling by the
// wheel, selection and right clicks by the pointer, and what the rows show.
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Manager.h"

namespace {

constexpr unsigned kListId = 40;
constexpr CRect kListRect(20, 30, 460, 430);  // 440 x 400

class RecordListTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open());
    MPanel* panel = dialog.AddPanel(39, kListRect);
    ASSERT_NE(panel, nullptr);
    list = dynamic_cast<CRecordList*>(panel->CreateControl(L"CRecordList", kListId, kListRect, L"", 1, 1));
    ASSERT_NE(list, nullptr);
    panel->Relayout();
  }
  void AddRows(int n, int type = CRecordList::kKeyDown) {
    for (int i = 0; i < n; ++i) list->AddString(L"K" + std::to_wstring(i), type, 4 + i, 10 * (i + 1));
  }
  CPoint Screen(CPoint client) const { return dialog.ClientToScreen(client); }
  const Canvas& Image() { return dialog.GetPaintManager().GetPaintImage(); }
  // Pumps until the window has painted what the list now holds.
  void Settle() { EXPECT_TRUE(PumpUntilSettled()); }
  // True when some pixel of the rectangle differs from the dialog's back colour.
  bool HasInk(CRect r) {
    const ARGB back = Image().GetColor(kListRect.left + 2, kListRect.bottom + 20);
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (Image().GetColor(x, y) != back) return true;
      }
    }
    return false;
  }

  ListsDialog dialog;
  CRecordList* list = nullptr;
};

TEST_F(RecordListTest, TheTwentiethRowShowsTheBarAndScrollsIntoView) {
  AddRows(9);  // 369 px: fits in 400
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
  AddRows(11);
  ASSERT_EQ(list->GetItemCount(), 20);
  EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
  EXPECT_EQ(list->GetScrollVertical()->GetRange(), 20 * 41);
  // The newest row ends at the list's bottom.
  const CRect last = list->GetRowRect(19);
  EXPECT_EQ(last.bottom, kListRect.bottom);
  EXPECT_EQ(list->GetRowRect(19).top, kListRect.bottom - 41);
  Settle();
  // Its delay ("200") is drawn in the delay column of that row.
  EXPECT_TRUE(HasInk(CRect(kListRect.left + 300, last.top + 5, kListRect.left + 420, last.bottom - 5)));

  // A click on it selects it: CN_PRESS with the row, and the frame in the
  // select colour along its left edge.
  ClickAt(Screen(CPoint(kListRect.left + 80, last.top + 20)));
  ASSERT_TRUE(PumpUntil([&] { return !dialog.From(kListId).empty(); }));
  EXPECT_EQ(dialog.From(kListId).front(), (Notification{kListId, CN_PRESS, 19, 0}));
  EXPECT_EQ(list->GetCurSel(), 19);
  ASSERT_TRUE(PumpUntil([&] { return Image().GetColor(kListRect.left, last.top + 20) == Manager::GetSelectColor(); }));
}

TEST_F(RecordListTest, WheelStepsMoveTheRowsAndStopAtTheEnds) {
  AddRows(80);
  CScrollVertical* bar = list->GetScrollVertical();
  ASSERT_EQ(bar->GetPosition(), 80 * 41);
  const CPoint inside = Screen(CPoint(kListRect.left + 100, kListRect.top + 100));
  // At the end a notch down changes nothing; three up move nine rows.
  Wheel(inside, true);
  Wheel(inside, false, 3);
  ASSERT_TRUE(PumpUntil([&] { return list->GetScroll().offset == 80 * 41 - 400 - 9 * 41; }))
      << list->GetScroll().offset;
  const RowScroll s = list->GetScroll();
  // The row at the top of the window is the one the offset names.
  EXPECT_EQ(list->GetRowRect(s.first).top, kListRect.top - (s.offset - s.first * 41));

  bar->SetPosition(5);
  list->UpdateControl(1);
  Wheel(inside, false, 2);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetPosition() == 0; }));
  EXPECT_EQ(list->GetScroll().first, 0);
  EXPECT_EQ(list->GetRowRect(0).top, kListRect.top);
}

TEST_F(RecordListTest, AllRowsFittingLeaveTheWheelToOthers) {
  AddRows(3);
  CPoint point = Centre(kListRect);
  EXPECT_EQ(list->OnControlScroll(1, 1, point), 0);
  EXPECT_EQ(list->GetScrollVertical()->GetPosition(), 3 * 41);
}

TEST_F(RecordListTest, RightReleaseOnARowReportsItAndOffRowsClears) {
  AddRows(3);
  Settle();
  const CRect row1 = list->GetRowRect(1);
  ClickAt(Screen(Centre(row1)), 3);
  ASSERT_TRUE(PumpUntil([&] { return !dialog.From(kListId).empty(); }));
  EXPECT_EQ(dialog.From(kListId).back(), (Notification{kListId, CN_RCLICK, 1, 0}));
  EXPECT_EQ(list->GetCurSel(), 1);
  // Below the last row: no row, the selection clears and nothing is sent.
  const size_t before = dialog.From(kListId).size();
  ClickAt(Screen(CPoint(kListRect.left + 50, kListRect.bottom - 20)), 3);
  ASSERT_TRUE(PumpUntil([&] { return list->GetCurSel() == -1; }));
  EXPECT_EQ(dialog.From(kListId).size(), before);
}

TEST_F(RecordListTest, KindColumnShowsDownAndUpOnlyForTheirTypes) {
  list->AddString(L"A", CRecordList::kKeyDown, 4, 10);
  list->AddString(L"A", CRecordList::kKeyUp, 4, 10);
  list->AddString(L"A", 5, 4, 10);
  Settle();
  for (int row = 0; row < 3; ++row) {
    const CRect r = list->GetRowRect(row);
    const CRect kind(kListRect.left + 180, r.top + 3, kListRect.left + 280, r.bottom - 3);
    EXPECT_EQ(HasInk(kind), row < 2) << "row " << row;
    EXPECT_TRUE(HasInk(CRect(kListRect.left, r.top + 3, kListRect.left + 160, r.bottom - 3))) << "row " << row;
  }
}

// The application's words for the kind column replace the drawn ones on
// rows already shown, and the old words come back as they were.
TEST_F(RecordListTest, KindWordsOfTheLanguageRedrawTheShownRows) {
  list->AddString(L"A", CRecordList::kKeyDown, 4, 10);
  list->AddString(L"A", CRecordList::kKeyUp, 4, 10);
  Settle();
  auto kindPixels = [&](int row) {
    const CRect r = list->GetRowRect(row);
    std::vector<ARGB> pixels;
    for (int y = r.top + 3; y < r.bottom - 3; ++y) {
      for (int x = kListRect.left + 180; x < kListRect.left + 280; ++x) pixels.push_back(Image().GetColor(x, y));
    }
    return pixels;
  };
  const auto down = kindPixels(0), up = kindPixels(1);
  ASSERT_NE(down, up);
  list->SetKindTexts(L"Basma", L"B\u0131rakma");
  Settle();
  EXPECT_EQ(list->KindText(CRecordList::kKeyUp), L"B\u0131rakma");
  EXPECT_NE(kindPixels(0), down);
  EXPECT_NE(kindPixels(1), up);
  EXPECT_NE(kindPixels(0), kindPixels(1));
  list->SetKindTexts(L"Key Down", L"Key Up");
  Settle();
  EXPECT_EQ(kindPixels(0), down);
  EXPECT_EQ(kindPixels(1), up);
}

TEST_F(RecordListTest, IndexArgumentsOutOfRangeChangeNothing) {
  EXPECT_FALSE(list->UpdateDelayTime(50));
  AddRows(3);
  struct Case {
    int index;
    int result;
    int selection;
  };
  for (const Case c : {Case{-2, 0, -1}, Case{3, 0, -1}, Case{2, 1, 2}, Case{-1, 1, -1}, Case{0, 1, 0}}) {
    EXPECT_EQ(list->SetCurSel(c.index), c.result) << c.index;
    EXPECT_EQ(list->GetCurSel(), c.selection) << c.index;
  }
  EXPECT_EQ(list->DeleteItem(3), 0);
  EXPECT_EQ(list->DeleteItem(-1), 0);
  EXPECT_EQ(list->SwapItem(1, 1), 0);
  EXPECT_EQ(list->SwapItem(0, 3), 0);
  EXPECT_EQ(list->GetItemCount(), 3);

  RecordItem* first = list->GetRecordItems()[0];
  EXPECT_EQ(list->SwapItem(0, 2), 1);
  EXPECT_EQ(list->GetRecordItems()[2], first);
  EXPECT_EQ(list->GetCurSel(), 0);  // the index stays, now naming the other row

  EXPECT_TRUE(list->UpdateDelayTime(777));
  EXPECT_EQ(list->GetRecordItems()[2]->delay, 777);
  EXPECT_EQ(list->DeleteItem(1), 1);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->GetItemCount(), 2);
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
}

}  // namespace
