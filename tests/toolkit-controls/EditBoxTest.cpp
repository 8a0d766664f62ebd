// The edit box: opening and closing the in-place editor by click, Tab and
// a click elsewhere, the codes it sends, GetEditText, and what it draws.
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/core/ControlNotify.h"

namespace {

using CodeList = std::vector<unsigned>;

class EditBox : public ControlsTest {
 protected:
  MEdit* MakeEdit(const wchar_t* text = L"Profile 1") {
    auto* edit = Make<MEdit>(L"MEdit", 50, CRect(20, 20, 260, 52), text);
    edit->SetImage(L"img_edit.png", 4);
    return edit;
  }
};

TEST_F(EditBox, ClickOpensTypingChangesAClickElsewhereCloses) {
  MEdit* edit = MakeEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetLimitText(), 120);
  Click(dialog, CPoint(100, 36));
  EXPECT_EQ(Codes(50), CodeList({CN_EDITSHOW, CN_PRESS, CN_CLICK}));
  ASSERT_NE(edit->GetEditor(), nullptr);
  ASSERT_TRUE(EditorTakesKeys(*edit->GetEditor()));
  EXPECT_TRUE(edit->IsEditFocused());
  Press(VirtualKey::End);
  Type("0");
  EXPECT_EQ(edit->GetEditText(), L"Profile 10");
  EXPECT_EQ(edit->GetTitle(), L"Profile 1");  // taken when editing ends
  EXPECT_EQ(Codes(50).back(), unsigned(CN_EDITCHANGE));
  Click(dialog, CPoint(400, 300));
  EXPECT_EQ(Codes(50).back(), unsigned(CN_EDITEND));
  EXPECT_FALSE(edit->IsEditFocused());
  EXPECT_EQ(edit->GetEditText(), L"Profile 10");
  EXPECT_EQ(edit->GetTitle(), L"Profile 10");
  EXPECT_FALSE(edit->GetEditor()->IsOpen());
}

TEST_F(EditBox, TabOpensEnterClosesEscapeRestores) {
  // The button sits above the box, so it comes first in reading order.
  Make<MButton>(L"MButton", 9, CRect(300, 0, 380, 16), L"OK");
  MEdit* edit = MakeEdit(L"abc");
  PointAt(dialog, CPoint(400, 300));
  Press(VirtualKey::Tab);  // the button
  Press(VirtualKey::Tab);  // the edit box
  ASSERT_TRUE(PumpUntil([&] { return edit->GetEditor() != nullptr; }));
  ASSERT_TRUE(EditorTakesKeys(*edit->GetEditor()));
  EXPECT_EQ(Codes(50), CodeList({CN_EDITSHOW}));
  Type("d");
  Press(VirtualKey::Return);
  EXPECT_EQ(Codes(50), CodeList({CN_EDITSHOW, CN_EDITCHANGE, CN_EDITEND}));
  EXPECT_EQ(edit->GetTitle(), L"abcd");
  Click(dialog, CPoint(100, 36));
  ASSERT_TRUE(EditorTakesKeys(*edit->GetEditor()));
  Type("xyz");
  Press(VirtualKey::Escape);
  EXPECT_EQ(edit->GetTitle(), L"abcd");
  EXPECT_EQ(Codes(50).back(), unsigned(CN_EDITEND));
}

// Tab in the open box keeps the text, as Enter does, and takes the focus on
// to the next control instead of staying in the box.
TEST_F(EditBox, TabLeavesTheBoxWithItsTextForTheNextControl) {
  MEdit* edit = MakeEdit(L"abc");
  auto* next = Make<MButton>(L"MButton", 9, CRect(300, 20, 380, 52), L"OK");
  PointAt(dialog, CPoint(400, 300));
  Press(VirtualKey::Tab);
  ASSERT_TRUE(PumpUntil([&] { return edit->GetEditor() && edit->GetEditor()->GetWindow().IsVisible(); }));
  Type("d");
  Press(VirtualKey::Tab);
  EXPECT_TRUE(PumpUntil([&] { return next->IsFocused() != 0; }));
  EXPECT_FALSE(edit->GetEditor()->IsOpen());
  EXPECT_EQ(edit->GetTitle(), L"abcd");
  EXPECT_EQ(Codes(50).back(), unsigned(CN_EDITEND));
}

TEST_F(EditBox, ReadOnlyNeverOpensAndSpaceSendsPressAndClick) {
  MEdit* edit = MakeEdit(L"fixed");
  edit->SetReadOnly(1);
  Click(dialog, CPoint(100, 36));
  EXPECT_EQ(edit->GetEditor(), nullptr);
  EXPECT_EQ(Codes(50), CodeList({CN_PRESS, CN_CLICK}));
  Press(VirtualKey::Space);
  EXPECT_EQ(Codes(50), CodeList({CN_PRESS, CN_CLICK, CN_PRESS, CN_CLICK}));
}

TEST_F(EditBox, TipPasswordAndLimitReachTheEditorAndTheScreen) {
  MEdit* edit = MakeEdit(L"");
  edit->SetTipInfo(L"Type a name");
  edit->SetTextColor(0xFFFFFFFF);
  // The grey tip is drawn while the text is empty.
  auto count = [&](ARGB colour) {
    PixelAt(0, 0);
    int n = 0;
    const CRect area = edit->GetTextRect();
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += (Manager().GetPaintImage().GetColor(x, y) | 0xFF000000) == colour;
    return n;
  };
  EXPECT_GT(count(0xFF808080), 10);
  edit->EnablePassWord(1);
  edit->SetLimitText(4);
  Click(dialog, CPoint(100, 36));
  ASSERT_TRUE(PumpUntil([&] { return edit->GetEditor() != nullptr; }));
  ASSERT_TRUE(EditorTakesKeys(*edit->GetEditor()));
  Type("secret");
  EXPECT_EQ(edit->GetEditText(), L"secr");
  Press(VirtualKey::Return);
  EXPECT_EQ(edit->GetTitle(), L"secr");
  EXPECT_EQ(count(0xFF808080), 0);
  EXPECT_GT(count(0xFFFFFFFF), 3);  // the mask characters
}

TEST_F(EditBox, IconPressAndReleaseSendTheirCodes) {
  MEdit* edit = MakeEdit(L"x");
  ASSERT_EQ(edit->SetIconImage(L"btn_openfile.png", 4), 1);
  const CRect icon = edit->GetIconRect();
  ASSERT_FALSE(icon.IsRectEmpty());
  EXPECT_LT(edit->GetTextRect().right, icon.left);
  dialog.notifications.clear();
  Click(dialog, CPoint(icon.left + 5, icon.top + 5));
  const CodeList codes = Codes(50);
  // A press on the icon ends any editing (the focus came with the press).
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[codes.size() - 2], unsigned(CN_PARTPRESS));
  EXPECT_EQ(codes.back(), unsigned(CN_ICONCLICK));
}

}  // namespace
