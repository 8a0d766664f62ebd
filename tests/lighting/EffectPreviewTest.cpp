// The light page's likeness of the keyboard's effects draws a key again
// only when its colour moved by more than the eye can tell.
#include <gtest/gtest.h>

#include <cstdint>

#include "lighting/EffectPreview.h"

namespace {

TEST(EffectPreviewTest, AKeyIsDrawnAgainOnlyWhenAChannelMovesByMoreThanTwo) {
  struct Case {
    std::uint32_t shown;
    std::uint32_t now;
    bool drawn;
  };
  const Case cases[] = {
      {0x000000, 0x000000, false},
      {0x808080, 0x828282, false},  // two in every channel
      {0x808080, 0x7E7E7E, false},  // two down
      {0x808080, 0x808083, true},   // three in red
      {0x808080, 0x808380, true},   // three in green
      {0x808080, 0x838080, true},   // three in blue
      {0x808080, 0x80807D, true},   // three down
      {0x000000, 0xFFFFFF, true},
      {0xFF0000, 0x00FF00, true},
      {0x01FFFFFF, 0x00FFFFFF, false},  // the byte above the colour is not a channel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EffectPreview::VisiblyDifferent(c.shown, c.now), c.drawn) << std::hex << c.shown << " to " << c.now;
    EXPECT_EQ(EffectPreview::VisiblyDifferent(c.now, c.shown), c.drawn) << std::hex << c.now << " to " << c.shown;
  }
}

}  // namespace
