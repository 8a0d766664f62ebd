// On the key page the selected key and a key with an assignment look
// different: a user who clicks a key must see which one the function list
// will act on, apart from the keys that already do something else.
#include <vector>

#include "MainWindowFixture.h"
#include "app/pages/CustomKeyPage.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/controls/KeyboardCtrl.h"

namespace {

constexpr int kCustomKeyTab = 1;
constexpr int kA = 0x04;
constexpr int kB = 0x05;
constexpr int kF7 = 0x40;

CPoint Centre(CRect r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

bool Near(uint32_t colour, uint32_t wanted) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((colour >> shift) & 0xFF), b = static_cast<int>((wanted >> shift) & 0xFF);
    if (a - b > 40 || b - a > 40) return false;
  }
  return true;
}

}  // namespace

class KeyMarksTest : public MainWindowTest {
 protected:
  CustomKeyPage& Page() { return m_dialog->CustomKey(); }
  CRect KeyRect(int code) {
    for (KEY_INFO* key : Page().Keyboard()->GetKeyItems()) {
      if (static_cast<int>(key->keyCode) == code) return Page().Keyboard()->KeyWindowRect(*key);
    }
    ADD_FAILURE() << "no key " << code;
    return {};
  }
  CPoint FunctionPoint(int code) {
    KeyFuncControl* list = Page().FunctionList();
    for (const auto& item : list->GetItems()) {
      if (item->code == code) return Centre(list->ItemWindowRect(*item));
    }
    ADD_FAILURE() << "no entry " << code;
    return {};
  }
  // How many pixels of the key's top and bottom edges (its outline's rows,
  // away from the label) show the orange of an assignment and the white of
  // the selection, as the window shows them.
  struct Marks {
    int orange = 0;
    int white = 0;
  };
  Marks MarksOf(int code) {
    Marks marks;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!m_dialog->GetNativeWindow()->CaptureContents(pixels, width, height)) return marks;
    const CRect r = KeyRect(code);
    for (int y : {r.top, r.top + 1, r.top + 2, r.bottom - 3, r.bottom - 2, r.bottom - 1}) {
      for (int x = r.left + r.Width() / 4; x < r.right - r.Width() / 4; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const uint32_t c = pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        if (Near(c, KeyboardCtrl::kAssignOutline & 0xFFFFFF)) ++marks.orange;
        if (Near(c, 0xFFFFFF)) ++marks.white;
      }
    }
    return marks;
  }
};

TEST_F(KeyMarksTest, TheSelectedKeyLooksUnlikeAKeyWithAnAssignment) {
  KeyboardDlg& dialog = Start();
  dialog.SelectTabIndex(kCustomKeyTab);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kCustomKeyTab; }));
  PumpUntilIdle();
  // A gets F7; then B, which has nothing, is selected.
  ClickAt(Centre(KeyRect(kA)));
  ClickAt(FunctionPoint(kF7));
  ASSERT_TRUE(PumpUntil([&] { return dialog.IsTaskQueueEmpty() && dialog.GetNativeWindow()->IsEnabled(); }));
  ClickAt(Centre(KeyRect(kB)));
  PumpUntilIdle();
  const Marks assigned = MarksOf(kA);
  const Marks selected = MarksOf(kB);
  EXPECT_GT(assigned.orange, 0) << "the key with an assignment lost its mark";
  EXPECT_EQ(assigned.white, 0);
  EXPECT_GT(selected.white, 0) << "the selected key shows no selection";
  EXPECT_EQ(selected.orange, 0) << "the selected key looks like one with an assignment";
  // Selected and assigned at once: both marks.
  ClickAt(Centre(KeyRect(kA)));
  PumpUntilIdle();
  const Marks both = MarksOf(kA);
  EXPECT_GT(both.white, 0);
  EXPECT_GT(both.orange, 0);
}
