// The message box answered with the pointer and the keys, closed from
// outside, and the tab strip clicked.
#include "MainWindowFixture.h"
#include "app/CUIMessageBox.h"
#include "app/ControlIds.h"
#include "app/TextIds.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"

namespace {

// How a test answers a box: steps added to a list that runs once the box is
// there.
using Answer = std::function<void(StepList&)>;

// A click at a point of the box worked out from its rectangle.
Answer ClickBox(std::function<platform::Point(platform::Rect)> at) {
  return [at](StepList& steps) {
    steps.ClickIn(CUIMessageBox::kWindowTitle, [at](const platform::Rect& r) { return at(r); });
  };
}

Answer Press(int key) {
  return [key](StepList& steps) { steps.Key(key); };
}

}  // namespace

class DialogsWindowTest : public MainWindowTest {
 protected:
  // Shows a box of `style` and answers it with `answer` once it has the
  // keyboard, or with `typeAhead` as soon as its window exists, before it
  // has the focus.  The box's result, or -1 when the answer did not close
  // it.
  int ShowAnswered(int style, const Answer& answer, bool typeAhead = false) {
    StepList& steps =
        typeAhead ? Steps().Run().When("the box exists",
                                       [] { return !platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); })
                  : Steps().WhenWindowTakesKeys(CUIMessageBox::kWindowTitle);
    answer(steps);
    // Should the answer not reach the box, the test ends it rather than
    // hang.
    auto finished = std::make_shared<bool>(false);
    auto forced = std::make_shared<bool>(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    Steps().Run().When(
        "the box answered", [finished, deadline] { return *finished || std::chrono::steady_clock::now() > deadline; },
        [finished, forced] {
          if (*finished) return;
          for (const auto box : platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle)) {
            *forced = true;
            platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
          }
        });
    const int result = ShowMessageBox(m_dialog.get(), L"Delete the profile?", L"Profile", style);
    *finished = true;
    return *forced ? -1 : result;
  }
};

TEST_F(DialogsWindowTest, MessageBoxAnswers) {
  Start();
  struct Case {
    const char* what;
    int style;
    Answer answer;
    int expected;
  };
  const Case cases[] = {
      // Yes/no: the buttons sit left and right of the middle, 25 px above the bottom.
      {"click yes", 4, ClickBox([](platform::Rect r) { return platform::Point{(r.left + r.right) / 2 - 70, r.bottom - 25}; }), 1},
      {"Enter", 4, Press(VirtualKey::Return), 1},
      {"click no", 4, ClickBox([](platform::Rect r) { return platform::Point{(r.left + r.right) / 2 + 70, r.bottom - 25}; }), 2},
      {"Escape", 4, Press(VirtualKey::Escape), 2},
      {"one wide button", 0, ClickBox([](platform::Rect r) { return platform::Point{r.left + 80, r.bottom - 25}; }), 1},
      {"closed from outside", 4,
       [](StepList& steps) {
         steps.Then([] {
           for (const auto box : platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle)) {
             platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
           }
         });
       },
       2},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowAnswered(c.style, c.answer), c.expected) << c.what;
}

TEST_F(DialogsWindowTest, BoxesInARowAnsweredByKeys) {
  KeyboardDlg& dialog = Start();
  struct KeyAnswer {
    int key;
    int expected;
    bool typeAhead = false;
  };
  struct Case {
    const char* what;
    KeyAnswer first, second;
  };
  const Case cases[] = {
      {"Enter then Escape", {VirtualKey::Return, 1}, {VirtualKey::Escape, 2}},
      {"Escape then Enter", {VirtualKey::Escape, 2}, {VirtualKey::Return, 1}},
      {"Enter then Enter", {VirtualKey::Return, 1}, {VirtualKey::Return, 1}},
      {"typed as each box opens", {VirtualKey::Return, 1, true}, {VirtualKey::Escape, 2, true}},
  };
  for (const Case& c : cases) {
    for (const KeyAnswer& a : {c.first, c.second}) {
      EXPECT_EQ(ShowAnswered(4, Press(a.key), a.typeAhead), a.expected) << c.what << ", key " << a.key;
    }
  }
  // Once the boxes are gone the keyboard is the main window's again: Tab
  // moves its focus.
  PaintManager& manager = dialog.GetPaintManager();
  MControl* before = manager.GetFocusControl();
  ASSERT_TRUE(PumpUntil([&] { return platform::HasKeyboardFocus(dialog.GetSafeHwnd()); }));
  EXPECT_TRUE(TypeKey(VirtualKey::Tab));
  EXPECT_TRUE(PumpUntil([&] { return manager.GetFocusControl() != before; }));
  EXPECT_NE(manager.GetFocusControl(), nullptr);
}

TEST_F(DialogsWindowTest, ClickingATabShowsItsPageAndTitle) {
  KeyboardDlg& dialog = Start();
  auto* strip = dynamic_cast<MTabCtrl*>(dialog.GetControl(FrameId::TabStrip));
  ASSERT_NE(strip, nullptr);
  struct Case {
    int index;
    int title;
  };
  for (const Case c : {Case{2, TextId::TabMacro}, Case{3, TextId::TabLight}, Case{4, TextId::TabSettings},
                       Case{1, TextId::TabCustomKey}, Case{0, 0}}) {
    const CRect item = strip->GetItemInfo(c.index)->rect;
    const CPoint point = dialog.ClientToScreen(CPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    EXPECT_TRUE(ClickScreenAt(point.x, point.y));
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == c.index; })) << c.index;
    EXPECT_EQ(dialog.Frame().PageTitleTextId(), c.title) << c.index;
    // The home page's status shows on the home tab only.
    EXPECT_EQ(dialog.GetControl(HomeId::Status)->IsVisible() != 0, c.index == 0) << c.index;
  }
}

// The button Enter presses carries the focus mark as the box opens: the
// first one, or "no" where the question destroys something.
TEST_F(DialogsWindowTest, TheDefaultButtonShowsTheFocusMark) {
  Start();
  struct Case {
    const char* what;
    int style;
    CUIMessageBox::DefaultButton defaultButton;
    bool rightHalf;  // where the marked button stands
  };
  const Case cases[] = {
      {"yes/no, yes by default", CUIMessageBox::kStyleYesNo, CUIMessageBox::DefaultButton::First, false},
      {"yes/no, no by default", CUIMessageBox::kStyleYesNo, CUIMessageBox::DefaultButton::No, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto marked = std::make_shared<CRect>();
    auto button = std::make_shared<CRect>();
    auto accentSeen = std::make_shared<bool>(false);
    auto width = std::make_shared<int>(0);
    Steps()
        .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle,
                             [=](platform::WindowHandle handle) {
                               auto* box = dynamic_cast<CUIMessageBox*>(
                                   platform::WindowFromHandle(handle)->GetHandler());
                               if (!box) return;
                               PaintManager& manager = box->GetPaintManager();
                               *width = box->GetClientRect().Width();
                               if (const MControl* focus = manager.GetFocusControl()) *button = focus->GetRect();
                               *marked = manager.GetFocusMarkRect();
                               // The ring's accent lies one pixel inside its outer edge.
                               std::vector<uint32_t> pixels;
                               int w = 0, h = 0;
                               const platform::Window* window = platform::WindowFromHandle(handle);
                               const double scale = window->GetScale();
                               if (!marked->IsRectEmpty() && window->CaptureContents(pixels, w, h)) {
                                 const int x = static_cast<int>((marked->left + marked->right) / 2 * scale);
                                 const int y = static_cast<int>((marked->bottom - 2) * scale);
                                 if (x < w && y < h) {
                                   *accentSeen = (pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF) ==
                                                 (manager.GetAccentColour() & 0xFFFFFF);
                                 }
                               }
                             })
        .Key(VirtualKey::Escape);
    ShowMessageBox(m_dialog.get(), L"Delete the profile?", L"Profile", c.style, c.defaultButton);
    ASSERT_FALSE(marked->IsRectEmpty()) << "no focus mark on the box";
    EXPECT_EQ((button->left + button->right) / 2 > *width / 2, c.rightHalf);
    EXPECT_TRUE(marked->PtInRect(CPoint((button->left + button->right) / 2, button->top)));
    EXPECT_TRUE(*accentSeen) << "the mark is not drawn";
  }
}
