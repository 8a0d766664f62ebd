// The message box answered with the pointer and the keys, closed from
// outside, and the tab strip clicked.
#include "MainWindowFixture.h"
#include "app/CUIMessageBox.h"
#include "app/ControlIds.h"
#include "app/TextIds.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/MTabCtrl.h"

namespace {

void Click(int x, int y) {
  platform::SynthesizeMouseMove(x, y);
  PumpFor(30);
  platform::SynthesizeButton(1, true);
  PumpFor(30);
  platform::SynthesizeButton(1, false);
}

void Press(int key) {
  platform::SynthesizeKey(key, true);
  platform::SynthesizeKey(key, false);
}

}  // namespace

class DialogsWindowTest : public MainWindowTest {
 protected:
  // Shows a box of `style`; once it is on screen, `answer` gets its window
  // rectangle (screen coordinates) and answers it.  The box's result, or -1
  // when the answer did not close it.
  int ShowAnswered(int style, std::function<void(platform::Rect)> answer) {
    WhenWindowAppears(CUIMessageBox::kWindowTitle, [this, answer](platform::WindowHandle box) {
      const platform::Rect r = platform::WindowFromHandle(box)->GetWindowRect();
      platform::SynthesizeMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      After(200, [answer, r] { answer(r); });
    });
    // Should the answer not reach the box, the test ends it rather than hang.
    auto finished = std::make_shared<bool>(false);
    auto forced = std::make_shared<bool>(false);
    After(3000, [forced] {
      for (const auto box : platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle)) {
        *forced = true;
        platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
      }
    }, finished);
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
    std::function<void(platform::Rect)> answer;
    int expected;
  };
  // Each key answer follows a pointer answer: a box answered by a key right
  // after another box answered by a key does not get the second key yet.
  const Case cases[] = {
      // Yes/no: the buttons sit left and right of the middle, 25 px above the bottom.
      {"click yes", 4, [](platform::Rect r) { Click((r.left + r.right) / 2 - 70, r.bottom - 25); }, 1},
      {"Enter", 4, [](platform::Rect) { Press(VirtualKey::Return); }, 1},
      {"click no", 4, [](platform::Rect r) { Click((r.left + r.right) / 2 + 70, r.bottom - 25); }, 2},
      {"Escape", 4, [](platform::Rect) { Press(VirtualKey::Escape); }, 2},
      {"one wide button", 0, [](platform::Rect r) { Click(r.left + 80, r.bottom - 25); }, 1},
      {"closed from outside", 4,
       [](platform::Rect) {
         for (const auto box : platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle)) {
           platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
         }
       },
       2},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowAnswered(c.style, c.answer), c.expected) << c.what;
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
    Click(point.x, point.y);
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == c.index; })) << c.index;
    EXPECT_EQ(dialog.Frame().PageTitleTextId(), c.title) << c.index;
    // The home page's status shows on the home tab only.
    EXPECT_EQ(dialog.GetControl(HomeId::Status)->IsVisible() != 0, c.index == 0) << c.index;
  }
}
