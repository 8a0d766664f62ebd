// Canvases of a scaled window: logical sizes, physical pixels, copies
// between caches that land on the right physical pixels inside the clip,
// and text drawn with the screen's pixels rather than enlarged.
#include <gtest/gtest.h>

#include "toolkit/core/Canvas.h"
#include "toolkit/core/FontRegistry.h"

namespace {

ARGB Physical(const Canvas& c, int x, int y) {
  return reinterpret_cast<const uint32_t*>(c.Bits() + static_cast<size_t>(y) * c.Stride())[x];
}

}  // namespace

TEST(ScaledCanvas, CopyBetweenCachesOfOneScaleLandsOnThePhysicalPixelsInsideTheClip) {
  for (const double scale : {1.5, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    Canvas cache(10, 10, scale);
    cache.Clear(0xFF0000FF);
    cache.ClearRect(CRect(2, 2, 4, 4), 0xFFFF0000);
    Canvas window(40, 20, scale);
    EXPECT_EQ(window.Width(), 40);
    EXPECT_EQ(window.PixelWidth(), static_cast<int>(40 * scale));
    window.Clear(0xFF000000);
    window.PushClip(CRect(0, 0, 24, 20));
    window.CopyFrom(cache, 20, 6, 10, 10, 0, 0);
    window.PopClip();
    // Inside: the cache's red square at (22, 8)-(24, 10); the clip ends at 24.
    for (int y = 0; y < window.PixelHeight(); ++y) {
      for (int x = 0; x < window.PixelWidth(); ++x) {
        const double lx = (x + 0.5) / scale, ly = (y + 0.5) / scale;
        ARGB expected = 0xFF000000;
        if (lx >= 20 && lx < 24 && ly >= 6 && ly < 16) {
          expected = (lx >= 22 && ly >= 8 && ly < 10) ? 0xFFFF0000 : 0xFF0000FF;
        }
        ASSERT_EQ(Physical(window, x, y), expected) << "physical " << x << "," << y;
      }
    }
  }
}

// A control's cache is filled from the window and copied back at a place
// that is not on a physical pixel boundary: every physical pixel the
// control covers comes back as it was, with no column or row left out.
TEST(ScaledCanvas, CacheFilledFromTheWindowAndCopiedBackLeavesNoSeam) {
  const double scale = 1.5;
  Canvas window(300, 40, scale);
  window.Clear(0xFF406080);
  Canvas cache(155, 25, scale);
  cache.CopyFrom(window, 0, 0, 155, 25, 105, 7);
  window.CopyFrom(cache, 105, 7, 155, 25, 0, 0);
  for (int y = 0; y < window.PixelHeight(); ++y) {
    for (int x = 0; x < window.PixelWidth(); ++x) ASSERT_EQ(Physical(window, x, y), 0xFF406080u) << x << "," << y;
  }
}

// Glyph edges are about a pixel wide at any resolution: at scale 2 the
// text's ink has about twice the fully covered pixels for each partly
// covered one as at scale 1.  Drawn at scale 1 and enlarged it would not.
TEST(ScaledCanvas, TextIsDrawnWithThePhysicalPixels) {
  FontRegistry::EnsureEmbeddedFont();
  auto partlyShare = [](double scale) {
    Canvas c(120, 30, scale);
    c.Clear(0xFF000000);
    c.DrawText(L"Language Ölçek", CRect(0, 0, 120, 30), TextFont{FontRegistry::kEmbeddedFontFamily, 14, 0}, TextFormat{},
               0xFFFFFFFF);
    int ink = 0, partly = 0;
    for (int y = 0; y < c.PixelHeight(); ++y) {
      for (int x = 0; x < c.PixelWidth(); ++x) {
        const int v = (Physical(c, x, y) >> 8) & 0xFF;
        if (v >= 51) ++ink;
        if (v >= 51 && v < 204) ++partly;
      }
    }
    return ink ? static_cast<double>(partly) / ink : 1.0;
  };
  const double one = partlyShare(1.0);
  EXPECT_LT(partlyShare(2.0), one * 0.7);
  EXPECT_LT(partlyShare(1.5), one * 0.87);
}
