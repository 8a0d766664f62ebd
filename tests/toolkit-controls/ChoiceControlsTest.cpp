// Check boxes, radio groups, colour swatch groups and the slider, driven
// by the pointer and the keyboard as a user drives them.
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlsTestSupport.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/core/ControlNotify.h"

namespace {

using CodeList = std::vector<unsigned>;

class ChoiceControls : public ControlsTest {};

TEST_F(ChoiceControls, CheckBoxFlipsOnClickAndSpaceAndNotWhenDisabled) {
  auto* box = Make<CCheckButton>(L"CCheckButton", 3, CRect(20, 20, 200, 44), L"Remember");
  ASSERT_NE(box, nullptr);
  box->SetImage(L"btn_checkbox.png", 8);
  Click(dialog, CPoint(30, 30));
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(box->GetState(), 5);
  EXPECT_EQ(CodeList({CN_CLICK}), Codes(3));
  // Press inside, release outside: nothing flips, nothing is sent.
  PointAt(dialog, CPoint(30, 30));
  Button(true);
  EXPECT_EQ(box->GetState(), 6);
  PointAt(dialog, CPoint(300, 300));
  Button(false);
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(box->GetState(), 4);
  EXPECT_EQ(CodeList({CN_CLICK}), Codes(3));
  Press(VirtualKey::Tab);
  ASSERT_TRUE(box->IsFocused());
  Press(VirtualKey::Space);
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(dialog.notifications.back(), std::make_pair(3u, unsigned(CN_TOGGLE)));
  box->SetEnabled(0);
  EXPECT_EQ(box->GetState(), 3);
  EXPECT_EQ(box->SetCheck(1), 0);  // refused while disabled
  EXPECT_EQ(box->GetCheck(), 0);
  box->SetEnabled(1);
  EXPECT_EQ(box->SetCheck(1), 1);
  box->SetEnabled(0);
  EXPECT_EQ(box->GetState(), 7);
}

TEST_F(ChoiceControls, RadioGroupsIncludingTheEmptyGroup) {
  // Three in group A and two in the group without a name.
  std::vector<CRadioButton*> a, none;
  for (int i = 0; i < 3; ++i) {
    a.push_back(Make<CRadioButton>(L"CRadioButton", 10 + i, CRect(20, 20 + 30 * i, 200, 44 + 30 * i), L"A"));
    a.back()->SetGroupName(L"A");
  }
  for (int i = 0; i < 2; ++i) {
    none.push_back(Make<CRadioButton>(L"CRadioButton", 20 + i, CRect(220, 20 + 30 * i, 400, 44 + 30 * i), L"-"));
  }
  for (auto* r : a) r->SetImage(L"btn_radiobox.png", 8);
  ASSERT_STREQ(a[0]->GetClassNameW(), L"RadioButton");
  none[0]->SetCheck(1);
  a[0]->SetCheck(1);
  Click(dialog, CPoint(30, 30 + 30));  // a[1]
  EXPECT_EQ(a[1]->GetCheck(), 1);
  EXPECT_EQ(a[0]->GetCheck(), 0);
  EXPECT_EQ(none[0]->GetCheck(), 1);  // another group stays
  EXPECT_EQ(CodeList({CN_CLICK}), Codes(11));
  // Unchecking one of A by SetCheck(0) also unchecks the rest of A.
  a[2]->SetControlCheck(1);
  a[1]->SetCheck(0);
  EXPECT_EQ(a[2]->GetCheck(), 0);
  // The empty group is a group too.
  none[1]->SetCheck(1);
  EXPECT_EQ(none[0]->GetCheck(), 0);
  EXPECT_EQ(a[2]->GetCheck(), 0);
  // Keyboard: Space on the focused button chooses it.
  dialog.SetFocusControl(a[0]);
  Press(VirtualKey::Space);
  EXPECT_EQ(a[0]->GetCheck(), 1);
  EXPECT_EQ(dialog.notifications.back(), std::make_pair(10u, unsigned(CN_TOGGLE)));
  // Disabled: no change.
  a[1]->SetEnabled(0);
  EXPECT_EQ(a[1]->SetCheck(1), 0);
  EXPECT_EQ(a[0]->GetCheck(), 1);
}

// The arrows move the choice and the focus through a group in reading
// order and round at its ends; the other group keeps its choice.
TEST_F(ChoiceControls, ArrowsMoveTheChoiceAndTheFocusThroughTheGroup) {
  std::vector<CRadioButton*> a;
  for (int i = 0; i < 3; ++i) {
    a.push_back(Make<CRadioButton>(L"CRadioButton", 10 + i, CRect(20, 20 + 30 * i, 200, 44 + 30 * i), L"A"));
    a.back()->SetGroupName(L"A");
  }
  auto* other = Make<CRadioButton>(L"CRadioButton", 20, CRect(220, 20, 400, 44), L"B");
  other->SetGroupName(L"B");
  other->SetCheck(1);
  PointAt(dialog, CPoint(500, 300));
  Press(VirtualKey::Tab);
  ASSERT_TRUE(a[0]->IsFocused());
  struct Step {
    int key;
    int chosen;
  };
  for (const Step step : {Step{VirtualKey::Down, 1}, Step{VirtualKey::Down, 2}, Step{VirtualKey::Down, 0},
                          Step{VirtualKey::Up, 2}, Step{VirtualKey::Left, 1}, Step{VirtualKey::Space, 1}}) {
    Press(step.key);
    for (int i = 0; i < 3; ++i) {
      const CRadioButton* radio = a[static_cast<size_t>(i)];
      EXPECT_EQ(radio->GetCheck(), i == step.chosen ? 1 : 0) << "key " << step.key << ", button " << i;
      EXPECT_EQ(radio->IsFocused() != 0, i == step.chosen) << "key " << step.key << ", button " << i;
    }
    // The parent hears a click, as from the pointer.
    const std::vector<unsigned> codes = Codes(10u + static_cast<unsigned>(step.chosen));
    EXPECT_NE(std::find(codes.begin(), codes.end(), unsigned(CN_CLICK)), codes.end()) << "key " << step.key;
  }
  EXPECT_EQ(other->GetCheck(), 1);
}

// The focused slider moves one step an arrow and to its ends with Home and
// End, telling its parent as a drag and release would.
TEST_F(ChoiceControls, SliderMovesWithTheArrowsWhileFocused) {
  auto* slider = Make<MSlider>(L"MSlider", 40, CRect(20, 100, 256, 136));
  slider->SetImage(L"img_slider_back.png", 1);
  PointAt(dialog, CPoint(500, 300));
  Press(VirtualKey::Tab);
  ASSERT_EQ(dialog.GetPaintManager().GetFocusControl(), slider);
  struct Step {
    int key;
    int progress;
  };
  for (const Step step : {Step{VirtualKey::Right, 1}, Step{VirtualKey::Up, 2}, Step{VirtualKey::Left, 1},
                          Step{VirtualKey::End, 10}, Step{VirtualKey::Right, 10}, Step{VirtualKey::Home, 0}}) {
    Press(step.key);
    EXPECT_EQ(slider->GetProgress(), step.progress) << "key " << step.key;
  }
  // Five changes, each a position and a release; the arrow at the end none.
  CodeList expected;
  for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {CN_POSITION, CN_CLICK});
  EXPECT_EQ(Codes(40), expected);
}

TEST_F(ChoiceControls, ColourSwatchesActAsARadioGroup) {
  std::vector<CColorButton*> swatches;
  for (int i = 0; i < 3; ++i) {
    swatches.push_back(Make<CColorButton>(L"CColorButton", 30 + i, CRect(20 + 40 * i, 20, 50 + 40 * i, 50)));
    swatches.back()->SetGroupName(L"light");
    swatches.back()->SetColor(RGB(200, 40 * i, 0));
  }
  ASSERT_STREQ(swatches[0]->GetClassNameW(), L"ColorButton");
  Click(dialog, CPoint(35, 35));
  EXPECT_EQ(swatches[0]->GetCheck(), 1);
  Click(dialog, CPoint(75, 35));
  EXPECT_EQ(swatches[1]->GetCheck(), 1);
  EXPECT_EQ(swatches[0]->GetCheck(), 0);
  // Pressing the checked one again sends press and click; the others stay
  // unchecked.
  dialog.notifications.clear();
  Click(dialog, CPoint(75, 35));
  EXPECT_EQ(CodeList({CN_PRESS, CN_CLICK}), Codes(31));
  EXPECT_EQ(swatches[0]->GetCheck() + swatches[2]->GetCheck(), 0);
  // A checked swatch shows the pressed column: the light ring at (1, 1).
  PointAt(dialog, CPoint(300, 300));
  EXPECT_EQ(PixelAt(20 + 40 + 1, 21), 0xFFF5F5F5);
  EXPECT_EQ(PixelAt(20 + 40 + 15, 35), ArgbFromColorRef(RGB(200, 40, 0)));
  EXPECT_NE(PixelAt(20 + 1, 21), 0xFFF5F5F5);
  // Border mode: light ring, dark ring, colour.
  swatches[2]->SetVisibleBorder(true);
  EXPECT_EQ(PixelAt(100, 20), ArgbFromColorRef(0xEBEBEB));
  EXPECT_EQ(PixelAt(102, 22), ArgbFromColorRef(0x050505));
  EXPECT_EQ(PixelAt(104, 24), ArgbFromColorRef(RGB(200, 80, 0)));
}

TEST_F(ChoiceControls, SliderValueArithmeticAndNotifications) {
  // Track width 200: the control is 200 + the 36-pixel thumb wide.
  auto* slider = Make<MSlider>(L"MSlider", 40, CRect(20, 100, 256, 136));
  ASSERT_NE(slider, nullptr);
  slider->SetImage(L"img_slider_back.png", 1);
  PointAt(dialog, CPoint(20 + 100, 118));
  Button(true);
  EXPECT_EQ(slider->GetProgress(), 5);  // 100 * 11 / 200
  ASSERT_FALSE(dialog.notifications.empty());
  EXPECT_EQ(Codes(40), CodeList({CN_POSITION}));
  Button(false);
  EXPECT_EQ(Codes(40), CodeList({CN_POSITION, CN_CLICK}));
  // The thumb sits at 200 * 5 / 10.
  EXPECT_EQ(slider->GetThumbRect().left, 20 + 100);
  struct Case {
    int set, expected;
  };
  for (const Case& c : {Case{15, 10}, Case{-1, 10}, Case{0, 0}, Case{7, 7}}) {
    EXPECT_EQ(slider->SetProgress(c.set), c.expected) << c.set;
  }
  EXPECT_EQ(slider->GetThumbRect().left, 20 + 140);
  // A drag to past the right end gives the maximum, once.
  dialog.notifications.clear();
  PointAt(dialog, CPoint(20 + 145, 118));
  Button(true);
  PointAt(dialog, CPoint(400, 118));
  PointAt(dialog, CPoint(420, 118));
  Button(false);
  EXPECT_EQ(slider->GetProgress(), 10);
  EXPECT_EQ(Codes(40), CodeList({CN_POSITION, CN_CLICK}));
}

}  // namespace
