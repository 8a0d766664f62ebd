// The key function list filled with the application's catalogue, inside a
// panel of a real window: a click on each of the 122 entries, presses
// between entries, check marks by code, tooltips, the cursor and the wheel.
#include <gtest/gtest.h>

#include "KeyboardTestSupport.h"
#include "app/KeyFunctionItems.h"
#include "model/KeyFunctionCatalog.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MPanel.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

constexpr unsigned kId = 69;
constexpr CRect kDialogRect(60, 60, 1020, 360);
constexpr CRect kPanelRect(10, 10, 950, 290);
constexpr CRect kListRect(20, 30, 940, 280);
constexpr unsigned kNoEntry = static_cast<unsigned>(-1);

class KeyFuncControlTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open(kDialogRect));
    PaintManager& pm = dialog.GetPaintManager();
    pm.SetBackColor(RGB(0, 0, 0), RGB(0, 0, 0));
    auto* panel = new MPanel(&dialog, 60, kPanelRect, 1);
    panel->SetManager(&pm);
    panel->InitControl(&pm);
    pm.AddControl(panel, 1);
    list = static_cast<KeyFuncControl*>(panel->CreateControl(L"KeyFuncControl", kId, kListRect, L"", 1, 1));
    ASSERT_NE(list, nullptr);
    panel->Relayout();
    ASSERT_EQ(list->SetImage(L"img_customkey.png", 4), 1);
    list->InitItemInfo(KeyFunctionItems());
    ASSERT_EQ(list->GetItems().size(), 122u);
  }
  void TearDown() override { dialog.DestroyWindow(); }

  Notification Next() {
    const size_t before = seen;
    if (!PumpUntil([&] { return dialog.notes.size() > before; })) return {};
    return dialog.notes[seen++];
  }
  int IndexOf(int code) const {
    const auto& items = list->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]->code == code) return static_cast<int>(i);
    }
    return -1;
  }
  CPoint EntryCentre(int code) { return Centre(list->ItemWindowRect(*list->GetItems()[IndexOf(code)])); }

  RecordingDialog dialog;
  KeyFuncControl* list = nullptr;
  size_t seen = 0;
};

TEST_F(KeyFuncControlTest, EntriesAreTheCatalogueInItsOrder) {
  // The list lives in panels only; the picture also at top level.
  EXPECT_EQ(dialog.CreateControl(L"KeyFuncControl", 90, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
  EXPECT_EQ(list->GetParantObject(), static_cast<MObject*>(dialog.GetControl(60)));
  const auto& catalogue = KeyFunctionCatalog();
  const auto& items = list->GetItems();
  for (size_t i = 0; i < items.size(); ++i) {
    const KeyFunctionEntry& e = catalogue[i];
    EXPECT_EQ(items[i]->code, e.code) << i;
    EXPECT_EQ(items[i]->rect, CRect(e.left, e.top, e.right, e.bottom)) << i;
    EXPECT_EQ(items[i]->icon != nullptr, !e.icon.empty()) << i;
    EXPECT_EQ(items[i]->data1, 0);
    EXPECT_EQ(items[i]->data2, 0);
  }
}

TEST_F(KeyFuncControlTest, AClickOnEachEntryPressesThatEntry) {
  Pointer pointer(dialog);
  const auto& items = list->GetItems();
  for (size_t i = 0; i < items.size(); ++i) {
    pointer.Click(Centre(list->ItemWindowRect(*items[i])));
    ASSERT_EQ(Next(), (Notification{kId, CN_PRESS, static_cast<unsigned>(i), 0})) << "entry " << i;
    int reserved = 77, code = 0, data1 = -1, data2 = -1;
    CString text;
    ASSERT_TRUE(list->GetCurItemData(reserved, code, data1, data2, text));
    EXPECT_EQ(reserved, 77);
    EXPECT_EQ(code, items[i]->code);
    EXPECT_EQ(data1, 0);
    EXPECT_EQ(data2, 0);
    EXPECT_EQ(text, items[i]->text);
  }
}

TEST_F(KeyFuncControlTest, PressBetweenEntriesGivesMinusOneAndNoData) {
  Pointer pointer(dialog);
  pointer.Click(EntryCentre(4));
  ASSERT_EQ(Next().wParam, static_cast<unsigned>(IndexOf(4)));
  // Between "Esc" (0-36) and "F1" (78-114) on the function-key row.
  pointer.Click(CPoint(kListRect.left + 55, kListRect.top + 50));
  EXPECT_EQ(Next(), (Notification{kId, CN_PRESS, kNoEntry, 0}));
  int reserved = 0, code = 123, data1 = 0, data2 = 0;
  CString text = L"kept";
  EXPECT_FALSE(list->GetCurItemData(reserved, code, data1, data2, text));
  EXPECT_EQ(code, 123);
  EXPECT_EQ(text, L"kept");
}

TEST_F(KeyFuncControlTest, CheckMarksGoByCodeNeverByLabel) {
  struct Case {
    int code;
    int expectedIndex;
  };
  // Shift, Enter, Ctrl and the digits repeat their labels.
  for (const Case& c : {Case{4, IndexOf(4)}, Case{229, IndexOf(229)}, Case{225, IndexOf(225)},
                        Case{88, IndexOf(88)}, Case{40, IndexOf(40)}, Case{89, IndexOf(89)},
                        Case{30, IndexOf(30)}, Case{999, -1}, Case{0, -1}}) {
    list->SetItemCheckByItemData(c.code, 0, 0);
    EXPECT_EQ(list->GetCheckedIndex(), c.expectedIndex) << c.code;
  }
  EXPECT_NE(IndexOf(229), IndexOf(225));
  EXPECT_EQ(list->GetItems()[IndexOf(229)]->text, list->GetItems()[IndexOf(225)]->text);
  // Non-zero data never matches this catalogue.
  list->SetItemCheckByItemData(4, 1, 0);
  EXPECT_EQ(list->GetCheckedIndex(), -1);
  // A description lands on the entry with that code only.
  list->SetItemDesc(229, L"Right Shift");
  EXPECT_EQ(list->GetItems()[IndexOf(229)]->text, L"Right Shift");
  EXPECT_EQ(list->GetItems()[IndexOf(225)]->text, L"Shift");
}

TEST_F(KeyFuncControlTest, CheckedEntryShowsThePressedSlice) {
  const CRect a = list->ItemWindowRect(*list->GetItems()[IndexOf(4)]);
  const CPoint probe(a.left + 3, a.top + 3);  // away from the label
  ASSERT_TRUE(PumpUntilSettled());
  const ARGB normal = dialog.Screen().GetColor(probe.x, probe.y);
  list->SetItemCheckByItemData(4, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return dialog.Screen().GetColor(probe.x, probe.y) != normal; }));
  const ARGB checked = dialog.Screen().GetColor(probe.x, probe.y);
  list->SetItemCheckByItemData(0, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return dialog.Screen().GetColor(probe.x, probe.y) == normal; }));
  EXPECT_NE(checked, normal);
}

TEST_F(KeyFuncControlTest, OnlyMediaAndApplicationEntriesShowTooltips) {
  Pointer pointer(dialog);
  list->SetItemDesc(127, L"Mute");
  list->SetItemDesc(236, L"My computer");
  ToolTipWindow* tip = nullptr;
  auto hover = [&](int code) {
    const CPoint c = EntryCentre(code);
    pointer.MoveTo(c);
    PumpUntil([&] { return list->GetHoverIndex() == IndexOf(code); });
    pointer.MoveTo(CPoint(c.x + 1, c.y + 1));
    EXPECT_TRUE(PumpUntilSettled());
    tip = dialog.GetPaintManager().GetToolTipWindow();
  };
  hover(236);
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->GetText(), L"My computer");
  EXPECT_EQ(list->GetTooltipIndex(), IndexOf(236));
  EXPECT_EQ(list->GetRequestedCursor(), L"hand");
  // Mute has a description but a code below 232: no tooltip.
  hover(127);
  EXPECT_EQ(list->GetTooltipIndex(), -1);
  EXPECT_FALSE(tip && tip->IsShown());
  EXPECT_EQ(list->GetRequestedCursor(), L"hand");
  // Off every entry: the arrow.
  pointer.MoveTo(CPoint(kListRect.left + 55, kListRect.top + 50));
  EXPECT_TRUE(PumpUntil([&] { return list->GetHoverIndex() == -1 && list->GetRequestedCursor() == L"arrow"; }));
}

TEST_F(KeyFuncControlTest, WheelIsConsumedAndADisabledListSwallowsPresses) {
  EXPECT_EQ(list->OnScroll(0, 1, EntryCentre(4)), 1);
  EXPECT_EQ(list->OnScroll(0, 0, EntryCentre(4)), 1);
  Pointer pointer(dialog);
  list->SetEnabled(0);
  pointer.Click(EntryCentre(4));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(100);
  EXPECT_TRUE(dialog.notes.empty());
}

}  // namespace
