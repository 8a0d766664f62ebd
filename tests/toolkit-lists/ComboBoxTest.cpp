// The combo box and its drop-down on real windows: the drop-down opens on a
// click, a click on an entry selects it and closes it, a click outside or
// Escape closes it without a change, arrows and Enter choose, and it opens
// above the combo where the work area ends.
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "toolkit/controls/CComboBoxList.h"
#include "toolkit/controls/CComboBoxWnd.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"

namespace {

constexpr unsigned kComboId = 30;
constexpr CRect kComboRect(40, 40, 280, 78);

class ComboBoxTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open());
    combo = dynamic_cast<MComboBox*>(dialog.CreateControl(L"MComboBox", kComboId, kComboRect, L"", 1, 1));
    ASSERT_NE(combo, nullptr);
    combo->SetImage(L"img_combobox.png", 4);
  }
  void AddEntries(int n) {
    for (int i = 0; i < n; ++i) combo->AddItem(L"Entry " + std::to_wstring(i), 1000 + i);
  }
  CPoint Screen(CPoint client) const { return dialog.ClientToScreen(client); }
  bool PopupShown() { return combo->GetPopup() && combo->GetPopup()->IsWindowVisible(); }
  bool PopupGone() { return !combo->GetPopup() || !combo->GetPopup()->GetSafeHwnd(); }
  // Opens the drop-down by a click, as a user does.
  void OpenByClick() {
    ClickAt(Screen(Centre(kComboRect)));
    ASSERT_TRUE(PumpUntil([&] { return PopupShown() && combo->GetPopup()->GetNativeWindow()->HasInputGrab(); }));
    ASSERT_TRUE(combo->IsOpen());
  }
  // The screen centre of a row of the open drop-down's list.
  CPoint RowOnScreen(int row) {
    CComboBoxWnd* popup = combo->GetPopup();
    return popup->ClientToScreen(Centre(popup->GetList()->GetRowRect(row)));
  }

  ListsDialog dialog;
  MComboBox* combo = nullptr;
};

TEST_F(ComboBoxTest, AClickOnAnEntrySelectsItAndCloses) {
  AddEntries(3);
  OpenByClick();
  CComboBoxWnd* popup = combo->GetPopup();
  // Three rows of 30 and 12 of frame, 4 in from the left and 6 from the right.
  const CRect shown = popup->GetWindowRect();
  const CPoint below = Screen(CPoint(kComboRect.left, kComboRect.bottom + 2));
  EXPECT_EQ(shown, CRect(below.x + 4, below.y, below.x + kComboRect.Width() - 6, below.y + 3 * 30 + 12));
  EXPECT_EQ(popup->GetWindowTextW(), L"ComboWnd");

  ClickAt(RowOnScreen(1));
  ASSERT_TRUE(PumpUntil([&] { return PopupGone(); }));
  EXPECT_EQ(dialog.From(kComboId), (std::vector<Notification>{{kComboId, CN_CLICK, 1, 0}}));
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetTitle(), L"Entry 1");
  EXPECT_FALSE(combo->IsOpen());

  // Choosing the selected entry again still reports it.
  OpenByClick();
  ClickAt(RowOnScreen(1));
  ASSERT_TRUE(PumpUntil([&] { return dialog.From(kComboId).size() == 2; }));
  EXPECT_EQ(dialog.From(kComboId).back(), (Notification{kComboId, CN_CLICK, 1, 0}));
}

TEST_F(ComboBoxTest, AClickOutsideOrEscapeClosesWithoutAChange) {
  AddEntries(3);
  combo->SetCurSel(2);
  OpenByClick();
  // On the dialog itself, away from the combo.
  ClickAt(Screen(CPoint(400, 400)));
  ASSERT_TRUE(PumpUntil([&] { return PopupGone() && !combo->IsOpen(); }));
  OpenByClick();
  PressKey(kVkEscape);
  ASSERT_TRUE(PumpUntil([&] { return PopupGone() && !combo->IsOpen(); }));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(50);
  EXPECT_TRUE(dialog.From(kComboId).empty());
  EXPECT_EQ(combo->GetCurSel(), 2);
  // The dialog gets its pointer back: the combo lights up under it again.
  MoveTo(Screen(Centre(kComboRect)));
  ASSERT_TRUE(PumpUntil([&] { return combo->GetState() == 1; }));
}

TEST_F(ComboBoxTest, AClickOnTheOpenComboClosesIt) {
  // The press closes the drop-down, as any press outside it does; the
  // release that follows on the combo must not open it again.
  AddEntries(3);
  OpenByClick();
  const CPoint centre = Screen(Centre(kComboRect));
  ASSERT_TRUE(ClickScreenAt(centre.x, centre.y));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_FALSE(PopupShown());
}

TEST_F(ComboBoxTest, ArrowKeysAndEnterChooseInTheOpenDropDown) {
  AddEntries(7);
  combo->SetCurSel(1);
  OpenByClick();
  PressKey(kVkDown);
  PressKey(kVkDown);
  PressKey(kVkUp);
  PressKey(kVkDown);
  PressKey(kVkReturn);
  ASSERT_TRUE(PumpUntil([&] { return PopupGone(); }));
  EXPECT_EQ(dialog.From(kComboId), (std::vector<Notification>{{kComboId, CN_CLICK, 3, 0}}));
  EXPECT_EQ(combo->GetCurData(), 1003);
}

TEST_F(ComboBoxTest, KeysTypedAsTheDropDownOpensChooseInIt) {
  // A quick user clicks and types on at once: the keys come before the
  // drop-down is on the screen, and the server gives them to the dialog.
  AddEntries(7);
  combo->SetCurSel(1);
  ClickAt(Screen(Centre(kComboRect)));
  for (const int key : {kVkDown, kVkDown, kVkReturn}) PressKey(key);
  ASSERT_TRUE(PumpUntil([&] { return combo->GetCurData() == 1003 && PopupGone(); }))
      << "chose " << combo->GetCurData() << (PopupGone() ? "" : ", still open");
  EXPECT_EQ(dialog.From(kComboId), (std::vector<Notification>{{kComboId, CN_CLICK, 3, 0}}));
}

TEST_F(ComboBoxTest, SevenEntriesShowFiveRowsAndABar) {
  AddEntries(7);
  OpenByClick();
  CComboBoxWnd* popup = combo->GetPopup();
  EXPECT_EQ(popup->GetWindowRect().Height(), 150 + 12);
  CComboBoxList* list = popup->GetList();
  EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
  // The wheel over the list brings the last entry into view.
  Wheel(RowOnScreen(2), true, 3);
  ASSERT_TRUE(PumpUntil([&] { return list->GetScroll().last == 6; }));
  ClickAt(RowOnScreen(6));
  ASSERT_TRUE(PumpUntil([&] { return PopupGone(); }));
  EXPECT_EQ(combo->GetCurSel(), 6);
}

TEST_F(ComboBoxTest, AnEmptyComboOpensAnEmptyDropDown) {
  OpenByClick();
  EXPECT_EQ(combo->GetPopup()->GetWindowRect().Height(), 12);
  PressKey(kVkReturn);
  ASSERT_TRUE(PumpUntil([&] { return PopupGone(); }));
  EXPECT_TRUE(dialog.From(kComboId).empty());
}

TEST_F(ComboBoxTest, NearTheBottomOfTheWorkAreaItOpensAbove) {
  const platform::Rect work = platform::GetWorkArea();
  dialog.MoveWindow(CRect(100, work.bottom - 120, 700, work.bottom - 20));
  ASSERT_TRUE(PumpUntilSettled());
  ASSERT_EQ(dialog.GetWindowRect().top, work.bottom - 120);
  AddEntries(4);
  OpenByClick();
  const CPoint top = Screen(kComboRect.TopLeft());
  EXPECT_EQ(combo->GetPopup()->GetWindowRect(),
            CRect(top.x, top.y - 4 * 30 - 12, top.x + kComboRect.Width(), top.y));
  PressKey(kVkEscape);
  ASSERT_TRUE(PumpUntil([&] { return PopupGone(); }));
}

TEST_F(ComboBoxTest, SelectionByIndexDataAndText) {
  AddEntries(3);
  struct Case {
    int index;
    int result;
    const wchar_t* title;
  };
  for (const Case c : {Case{1, 1, L"Entry 1"}, Case{3, 0, L"Entry 1"}, Case{-2, 0, L"Entry 1"},
                       Case{-1, 1, L""}, Case{2, 1, L"Entry 2"}}) {
    EXPECT_EQ(combo->SetCurSel(c.index), c.result) << c.index;
    EXPECT_EQ(combo->GetTitle(), c.title) << c.index;
  }
  EXPECT_EQ(combo->SelectData(1000), 1);
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(combo->SelectData(5), 0);
  EXPECT_EQ(combo->SetItemText(0, L"Renamed"), 1);
  EXPECT_EQ(combo->GetTitle(), L"Renamed");
  EXPECT_EQ(combo->SetItemText(3, L"x"), 0);
  EXPECT_EQ(combo->InsertItem(4, L"x"), -1);
  EXPECT_EQ(combo->InsertItem(0, L"First"), 3);
  EXPECT_EQ(combo->GetItemText(0), L"First");
  EXPECT_EQ(combo->DelAllItems(), 1);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetTitle(), L"");
}

}  // namespace
