// The shipped keyboard picture on a 1280 x 720 window at the place the
// layout gives it, beside stand-ins of the custom key page's profile list
// and key function list: nothing of the picture lands on either list, and
// a screenshot shows the page's arrangement.
#include <gtest/gtest.h>

#include "KeyboardTestSupport.h"
#include "toolkit/core/CArea.h"

namespace {

constexpr CRect kWindow(0, 0, 1280, 720);
constexpr CRect kProfileList(80, 100, 320, 719);
constexpr CRect kFunctionList(340, 450, 1279, 719);
constexpr COLORREF kListColour = RGB(20, 60, 40);

class PageFitTest : public DisplayTest {};

TEST_F(PageFitTest, PictureStandsClearOfBothListsOnTheWindow) {
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Open(CRect(0, 0, kWindow.Width(), kWindow.Height())));
  dialog.GetPaintManager().SetBackColor(RGB(0, 0, 0), RGB(0, 0, 0));
  for (const CRect& r : {kProfileList, kFunctionList}) {
    auto* list = static_cast<CArea*>(dialog.CreateControl(L"CArea", 0, r, L"", 1, 1));
    ASSERT_NE(list, nullptr);
    list->SetTransparent(0, 0, kListColour);
  }
  const KeyboardLayout layout = ShippedLayout();
  const CRect place(layout.X(), layout.Y(), layout.X() + layout.Width(), layout.Y() + layout.Height());
  auto* keyboard = static_cast<KeyboardCtrl*>(dialog.CreateControl(L"KeyboardCtrl", 67, place, L"", 1, 1));
  ASSERT_NE(keyboard, nullptr);
  FillKeyboard(*keyboard, layout, place);
  keyboard->SetKeyboardCtrlMode(kKeyboardModeAssign);
  dialog.InvalidateRect(nullptr, 0);
  ASSERT_TRUE(PumpUntilSettled());
  const Canvas& screen = dialog.Screen();

  // The lists keep their colour everywhere: the picture covers none of it.
  const ARGB list = ArgbFromColorRef(kListColour);
  int covered = 0;
  for (const CRect& r : {kProfileList, kFunctionList}) {
    for (int y = r.top; y < r.bottom; y += 3) {
      for (int x = r.left; x < r.right; x += 3) covered += screen.GetColor(x, y) != list;
    }
  }
  EXPECT_EQ(covered, 0);
  // The picture is drawn where the layout puts it: its case is lit inside
  // and the margins around it stay black.
  int lit = 0;
  for (int y = place.top; y < place.bottom; y += 4) {
    for (int x = place.left; x < place.right; x += 4) lit += (screen.GetColor(x, y) & 0xFFFFFFu) != 0;
  }
  EXPECT_GT(lit, (place.Width() / 4) * (place.Height() / 4) * 9 / 10);
  for (const CPoint p : {CPoint(place.left - 8, place.top + 100), CPoint(place.right + 8, place.top + 100),
                         CPoint(place.left + 100, place.top - 8), CPoint(place.left + 100, place.bottom + 8)}) {
    EXPECT_EQ(screen.GetColor(p.x, p.y) & 0xFFFFFFu, 0u) << p.x << "," << p.y;
  }
  // Every key lies inside the free space with its whole cap.
  for (KEY_INFO* key : keyboard->GetKeyItems()) {
    const CRect r = keyboard->KeyWindowRect(*key);
    EXPECT_GE(r.left, kProfileList.right + 16) << key->keyCode;
    EXPECT_LE(r.bottom, kFunctionList.top - 16) << key->keyCode;
  }
  EXPECT_TRUE(screen.SavePng(std::string(KESTREL_RUNTIME_DIR) + "/../custom-key-page-fit.png"));
  dialog.DestroyWindow();
}

}  // namespace
