// Editing in place with typed keys: a record's delay (cleared gives 10,
// code 29 only on a change, Escape keeps the old value) and a list box
// rename (opens with the name selected; Enter commits a changed text with
// code 29, Escape keeps it).
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/ControlNotify.h"

namespace {

constexpr unsigned kRecordId = 60;
constexpr CRect kRecordRect(20, 20, 460, 420);
constexpr unsigned kListId = 61;
constexpr CRect kListRect(480, 20, 780, 340);

class InPlaceEditingTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open(CRect(60, 60, 860, 560)));
    MPanel* panel = dialog.AddPanel(62, kRecordRect);
    record = dynamic_cast<CRecordList*>(panel->CreateControl(L"CRecordList", kRecordId, kRecordRect, L"", 1, 1));
    ASSERT_NE(record, nullptr);
    for (int delay : {10, 20, 30}) record->AddString(L"A", CRecordList::kKeyDown, 4, delay);
    MPanel* listPanel = dialog.AddPanel(63, kListRect);
    list = dynamic_cast<DListBox*>(listPanel->CreateControl(L"DListBox", kListId, kListRect, L"", 1, 1));
    ASSERT_NE(list, nullptr);
    list->EnableShowEdit(1);
    EXPECT_EQ(list->SetEditImage(L"img_edit.png", 4), 1);
    for (const wchar_t* name : {L"Profile 1", L"Profile 2", L"Profile 3"}) list->AddString(name, 0);
    ASSERT_TRUE(PumpUntilSettled());
  }
  CPoint Screen(CPoint client) const { return dialog.ClientToScreen(client); }
  // Opens the delay editor of a row by a click on its delay column.
  void ClickDelay(int row) {
    const CRect r = record->GetRowRect(row);
    ClickAt(Screen(CPoint(kRecordRect.left + 360, (r.top + r.bottom) / 2)));
    ASSERT_TRUE(PumpUntil([&] { return record->GetEditor() && record->GetEditor()->IsOpen(); }));
    ASSERT_EQ(record->GetEditRow(), row);
  }
  // Opens the list box's editor on the selected row and waits until the
  // server has shown it (the keyboard focus follows the mapping).
  void OpenRename() {
    list->ShowEdit();
    ASSERT_TRUE(PumpUntil([&] {
      return list->GetEditor() && list->GetEditor()->GetWindow().IsVisible() &&
             platform::HasKeyboardFocus(list->GetEditor()->GetWindow().GetHandle());
    }));
    ASSERT_TRUE(PumpUntilSettled());
  }
  void Type(std::initializer_list<int> keys) {
    for (int vk : keys) PressKey(vk);
  }
  std::vector<Notification> EditEnds(unsigned id) {
    std::vector<Notification> out;
    for (const Notification& n : dialog.From(id)) {
      if (n.code == CN_EDITEND) out.push_back(n);
    }
    return out;
  }

  ListsDialog dialog;
  CRecordList* record = nullptr;
  DListBox* list = nullptr;
};

TEST_F(InPlaceEditingTest, AClearedDelayBecomesTenAndReportsTheRow) {
  ClickDelay(1);
  EXPECT_EQ(record->GetEditor()->GetText(), L"20");
  EXPECT_EQ(record->GetEditor()->GetRect(), record->GetDelayEditRect(1));
  Type({kVkBack, kVkBack, kVkReturn});
  ASSERT_TRUE(PumpUntil([&] { return !record->GetEditor()->IsOpen(); }));
  EXPECT_EQ(record->GetRecordItems()[1]->delay, 10);
  EXPECT_EQ(EditEnds(kRecordId), (std::vector<Notification>{{kRecordId, CN_EDITEND, 0, 1}}));
}

TEST_F(InPlaceEditingTest, AnUnchangedDelayReportsNothing) {
  // Row 0 holds 10: clearing it gives 10 again.
  ClickDelay(0);
  Type({kVkBack, kVkBack, kVkReturn});
  ASSERT_TRUE(PumpUntil([&] { return !record->GetEditor()->IsOpen(); }));
  // Escape puts the old text back.
  ClickDelay(2);
  Type({kVkBack, '7', kVkEscape});
  ASSERT_TRUE(PumpUntil([&] { return !record->GetEditor()->IsOpen(); }));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(50);
  EXPECT_EQ(record->GetRecordItems()[0]->delay, 10);
  EXPECT_EQ(record->GetRecordItems()[2]->delay, 30);
  EXPECT_TRUE(EditEnds(kRecordId).empty());
}

TEST_F(InPlaceEditingTest, TypedDelaysAreLimitedToFiveDigitsAndAClickElsewhereCommits) {
  ClickDelay(2);
  Type({kVkBack, kVkBack, '1', '2', '3', '4', '5', '6'});
  ASSERT_TRUE(PumpUntil([&] { return record->GetEditor()->GetText() == L"12345"; }));
  // A press on another row's key column commits the edit.
  ClickAt(Screen(Centre(CRect(kRecordRect.left, record->GetRowRect(0).top, kRecordRect.left + 150,
                              record->GetRowRect(0).bottom))));
  ASSERT_TRUE(PumpUntil([&] { return record->GetRecordItems()[2]->delay == 12345; }));
  EXPECT_EQ(EditEnds(kRecordId), (std::vector<Notification>{{kRecordId, CN_EDITEND, 0, 2}}));
  EXPECT_EQ(record->GetEditRow(), -1);
}

TEST_F(InPlaceEditingTest, RenameWithEnterCommitsAndEscapeKeeps) {
  list->SetCurSel(1);
  OpenRename();
  EXPECT_EQ(list->GetEditor()->GetText(), L"Profile 2");
  EXPECT_EQ(list->GetEditor()->GetRect(), list->GetEditRect(1));
  Type({kVkEnd, kVkBack, 'Z', kVkReturn});
  ASSERT_TRUE(PumpUntil([&] { return !list->GetEditor()->IsOpen(); }));
  EXPECT_EQ(list->GetItemText(1), L"Profile z");
  EXPECT_EQ(EditEnds(kListId), (std::vector<Notification>{{kListId, CN_EDITEND, 0, 1}}));

  OpenRename();
  Type({kVkEnd, kVkBack, kVkBack, kVkBack, kVkEscape});
  ASSERT_TRUE(PumpUntil([&] { return !list->GetEditor()->IsOpen(); }));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(50);
  EXPECT_EQ(list->GetItemText(1), L"Profile z");
  EXPECT_EQ(EditEnds(kListId).size(), 1u);
  EXPECT_EQ(list->GetEditRow(), -1);
}

// The rename opens with the whole name selected: what is typed first
// replaces it, and a caret key keeps it for a change in place.  (An empty
// name is the application's to refuse, with its reason.)
TEST_F(InPlaceEditingTest, RenameOpensWithTheNameSelected) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    const wchar_t* name;  // the row's text afterwards
    bool reported;        // CN_EDITEND came
  };
  const Case cases[] = {
      {"typed over", {'N', 'E', 'W', kVkReturn}, L"new", true},
      {"caret moved first", {kVkEnd, '7', kVkReturn}, L"Profile 27", true},
      {"typed over, then Escape", {'N', kVkEscape}, L"Profile 2", false},
      {"unchanged", {kVkReturn}, L"Profile 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->ModifyItemString(1, L"Profile 2");
    list->SetCurSel(1);
    dialog.notifications.clear();
    OpenRename();
    EXPECT_EQ(list->GetEditor()->GetEditText().GetSelection(), (std::pair<int, int>{0, 9}));
    for (int vk : c.keys) PressKey(vk);
    // The list reports the rename as it closes the editor, in the same
    // handling: once the editor is closed, a report has come or never will.
    ASSERT_TRUE(PumpUntil([&] { return !list->GetEditor()->IsOpen(); }));
    EXPECT_EQ(list->GetItemText(1), c.name);
    EXPECT_EQ(EditEnds(kListId).size(), c.reported ? 1u : 0u);
  }
}

}  // namespace
