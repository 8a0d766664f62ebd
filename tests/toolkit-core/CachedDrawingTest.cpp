// A control drawn through its off-screen image shows its whole rectangle
// after the rectangle changed without a redraw request: the image is made
// anew at the new size instead of being copied out past its edge.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "toolkit/core/CArea.h"

namespace {

class CachedDrawing : public DisplayTest {};

TEST_F(CachedDrawing, AControlResizedInPlaceDrawsItsWholeNewRectangle) {
  struct Case {
    const char* what;
    CRect after;
  };
  const Case cases[] = {
      {"wider", CRect(10, 10, 110, 60)},
      {"taller", CRect(10, 10, 60, 110)},
      {"both", CRect(10, 10, 110, 110)},
      {"narrower", CRect(10, 10, 40, 60)},
  };
  constexpr ARGB kBackground = 0xFF000000;
  constexpr ARGB kFill = 0xFFFF0000;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* area = static_cast<CArea*>(dialog.CreateArea(L"CArea", 1, CRect(10, 10, 60, 60), L"", 1, 1));
    ASSERT_NE(area, nullptr);
    area->SetTransparent(0, 0, RGB(255, 0, 0));
    Canvas first(120, 120);
    first.Clear(kBackground);
    area->Draw(first, CRect(0, 0, 120, 120));
    ASSERT_EQ(first.GetPixel(59, 59), kFill);

    // Layout code places controls with SetControlRect, which asks for no
    // redraw: the image drawn above is still marked current.
    area->SetControlRect(c.after);
    Canvas second(120, 120);
    second.Clear(kBackground);
    area->Draw(second, CRect(0, 0, 120, 120));
    EXPECT_EQ(second.GetPixel(c.after.left, c.after.top), kFill);
    EXPECT_EQ(second.GetPixel(c.after.right - 1, c.after.bottom - 1), kFill);
    EXPECT_EQ(second.GetPixel(c.after.right, c.after.bottom), kBackground);
    ASSERT_EQ(dialog.RemoveControl(area), 1);
  }
  dialog.DestroyWindow();
}

}  // namespace
