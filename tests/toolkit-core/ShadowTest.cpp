// The window's drop shadow: its settings and their limits, the computed
// shadow's pixels, and a shadow window that follows its host.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/UiLoop.h"
#include "toolkit/core/MShadow.h"
#include "toolkit/core/PaintManager.h"

using namespace platform;

namespace {

TEST(ShadowSettings, ValuesOutsideTheirLimitsAreRefusedAndChangeNothing) {
  MShadow shadow;
  EXPECT_EQ(shadow.GetDarkness(), 150u);
  EXPECT_EQ(shadow.GetSharpness(), 5u);
  EXPECT_EQ(shadow.GetSize(), 0);
  EXPECT_EQ(shadow.GetPosition(), CPoint(5, 5));
  struct Case {
    int (*set)(MShadow&, int);
    int value;
    int accepted;
  };
  const auto size = [](MShadow& s, int v) { return s.SetSize(v); };
  const auto sharp = [](MShadow& s, int v) { return s.SetSharpness(static_cast<unsigned>(v)); };
  const auto dark = [](MShadow& s, int v) { return s.SetDarkness(static_cast<unsigned>(v)); };
  const auto posX = [](MShadow& s, int v) { return s.SetPosition(v, 0); };
  const auto posY = [](MShadow& s, int v) { return s.SetPosition(0, v); };
  const Case cases[] = {
      {size, 35, 1},  {size, -35, 1}, {size, 36, 0},  {size, -36, 0}, {sharp, 35, 1}, {sharp, 36, 0},
      {sharp, -1, 0}, {dark, 255, 1}, {dark, 256, 0}, {dark, 0, 1},   {posX, -35, 1}, {posX, 36, 0},
      {posY, 35, 1},  {posY, -36, 0},
  };
  for (const Case& c : cases) {
    MShadow fresh;
    EXPECT_EQ(c.set(fresh, c.value), c.accepted) << c.value;
    if (!c.accepted) {
      EXPECT_EQ(fresh.GetSize(), 0);
      EXPECT_EQ(fresh.GetSharpness(), 5u);
      EXPECT_EQ(fresh.GetDarkness(), 150u);
      EXPECT_EQ(fresh.GetPosition(), CPoint(5, 5));
    }
  }
  EXPECT_EQ(shadow.SetShadowCorner(CRect(1, 2, 3, -1)), 0);
  EXPECT_EQ(shadow.SetShadowCorner(CRect(1, 2, 3, 4)), 1);
  MShadow copy;
  shadow.SetSize(9);
  EXPECT_EQ(copy.CopyShadow(&shadow), 1);
  EXPECT_EQ(copy.GetSize(), 9);
  EXPECT_EQ(copy.ShadowRect(CRect(100, 100, 200, 150)), CRect(96, 96, 214, 164));  // grown by 9, moved by (5, 5)
}

class ShadowWindow : public DisplayTest {};

TEST_F(ShadowWindow, FollowsItsHostAndFadesOutward) {
  if (!HasCompositor()) GTEST_SKIP() << "no compositing manager: the shadow is never shown (make test starts one)";
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open(CRect(300, 200, 500, 330)));
  PaintManager& pm = dialog.GetPaintManager();
  pm.CreateShadow(1, false);
  MShadow* shadow = pm.GetShadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_FALSE(shadow->IsWindowShown());  // size 0 draws nothing
  ASSERT_EQ(shadow->SetSize(12), 1);
  ASSERT_EQ(shadow->SetSharpness(6), 1);
  ASSERT_EQ(shadow->SetPosition(3, 4), 1);
  ASSERT_TRUE(PumpUntil([&] { return shadow->IsWindowShown(); }));
  auto expectAt = [&](CRect host) {
    const CRect want = shadow->ShadowRect(host);
    EXPECT_TRUE(PumpUntil([&] {
      const Rect r = shadow->GetWindow()->GetWindowRect();
      return CRect(r.left, r.top, r.right, r.bottom) == want;
    }));
  };
  expectAt(CRect(300, 200, 500, 330));
  // Alpha: full darkness next to the host up to size - sharpness (6), then
  // falling to nothing at the outer edge; clear under the host.
  const Canvas& image = shadow->GetImage();
  ASSERT_EQ(image.Width(), 200 + 24);
  const int midY = image.Height() / 2;
  EXPECT_EQ(image.GetPixel(image.Width() - 12 + 2, midY) >> 24, 150u);  // 3 px beyond the right edge
  EXPECT_LT(image.GetPixel(image.Width() - 3, midY) >> 24, 100u);
  EXPECT_GT(image.GetPixel(image.Width() - 3, midY) >> 24, 0u);
  EXPECT_EQ(image.GetPixel(image.Width() / 2, midY), 0u);
  EXPECT_EQ(image.GetPixel(0, 0) >> 24, 0u);
  // It follows moves and size changes, hides and comes back with the host.
  dialog.MoveWindow(CRect(360, 240, 600, 400));
  expectAt(CRect(360, 240, 600, 400));
  dialog.ShowWindow(SW_HIDE);
  EXPECT_TRUE(PumpUntil([&] { return !shadow->IsWindowShown(); }));
  dialog.ShowWindow(SW_SHOW);
  EXPECT_TRUE(PumpUntil([&] { return shadow->IsWindowShown(); }));
  shadow->DisableShadow(1);
  EXPECT_FALSE(shadow->IsWindowShown());
}

}  // namespace
