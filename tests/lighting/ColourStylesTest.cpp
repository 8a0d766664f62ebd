// Each colour style 0-20 at chosen cells, brightnesses and hues.
#include <gtest/gtest.h>

#include <string>

#include "lighting/ColourStyles.h"

namespace {

struct StyleCase {
  int style;
  int brightness;
  double hue;
  int x;
  int y;
  std::uint32_t expected;  // Windows RGB: 0xBBGGRR
};

TEST(ColourStylesTest, StylesAtChosenCells) {
  const StyleCase cases[] = {
      {0, 100, 0, 5, 5, 0x000000},
      {1, 100, 0, 0, 0, 0xFEFEFE},  // each channel 255 x 255 / 256
      {1, 50, 0, 200, 40, 0x7E7E7E},
      {1, 0, 0, 9, 9, 0x000000},
      {2, 100, 0, 1, 1, 0x0000FE},
      {3, 100, 0, 1, 1, 0x003FFE},
      {4, 100, 0, 1, 1, 0x00FEFE},
      {5, 100, 0, 1, 1, 0x00FE00},
      {6, 100, 0, 1, 1, 0xFEFE00},
      {7, 100, 0, 1, 1, 0xFE0000},
      {8, 100, 0, 1, 1, 0xFE003F},
      // Bands: the first colour at the bottom, the last at the top; on the
      // meter row the first at the centre, the last at both ends.
      {9, 100, 0, 30, 63, 0x00FE00},
      {9, 100, 0, 30, 32, 0x00FEFE},
      {9, 100, 0, 30, 1, 0x0000FE},
      {9, 100, 0, 128, 0, 0x00FE00},
      {9, 100, 0, 127, 0, 0x00FE00},
      {9, 100, 0, 255, 0, 0x0000FE},
      {9, 100, 0, 0, 0, 0x0000FE},
      {10, 100, 0, 30, 32, 0xFEFEFE},
      {11, 100, 0, 30, 63, 0xFE0000},
      {11, 100, 0, 30, 1, 0xFEFEFE},
      {12, 100, 0, 30, 1, 0xFE0000},
      {13, 100, 0, 30, 63, 0x0000FE},
      {13, 100, 0, 30, 1, 0xFE00FE},
      {13, 50, 0, 30, 1, 0x7E007E},
      {14, 100, 0, 30, 63, 0xFE00FE},
      {14, 100, 0, 30, 1, 0x0000FE},
      // The rainbow runs across the columns and moves with the hue.
      {15, 100, 0, 0, 10, 0xEC0F7E},
      {15, 100, 0, 64, 63, 0x3E3EFC},
      {15, 100, 90, 200, 0, 0x1FF663},
      // The hue wheel across the columns: hue (256 - x + hue) mod 360.
      {16, 100, 0, 16, 3, 0xFF0000},
      {16, 100, 0, 136, 3, 0x00FF00},
      {16, 100, 0, 196, 3, 0x00FFFF},
      {16, 100, 74, 0, 3, 0x7F00FF},
      // Around the middle (128, 32) and around the bottom centre (128, 64).
      {17, 100, 0, 200, 32, 0xFFFF00},
      {17, 100, 0, 50, 32, 0x0000FF},
      {17, 100, 0, 128, 0, 0x00FF7F},
      {17, 100, 30, 200, 32, 0xFF7F00},
      {18, 100, 0, 128, 0, 0x00FF7F},
      {18, 100, 0, 0, 63, 0x0001FF},
      {19, 100, 120, 7, 7, 0x00FF00},
      {19, 50, 120, 250, 60, 0x007F00},
      {20, 100, 0, 200, 50, 0xEA0E80},
      {20, 100, 300, 3, 3, 0x7B11ED},
      {20, 50, 0, 3, 3, 0x74073F},
  };
  LightPicture picture;
  for (const auto& c : cases) {
    picture.cells.fill(0x123456);
    PaintColourStyle(picture, c.style, c.brightness, c.hue);
    EXPECT_EQ(picture.At(c.x, c.y), c.expected)
        << "style " << c.style << " brightness " << c.brightness << " hue " << c.hue << " at " << c.x << "," << c.y;
  }
}

TEST(ColourStylesTest, PlainAndHueStylesFillEveryCell) {
  LightPicture picture;
  for (int style : {0, 1, 2, 8, 19, 20}) {
    picture.cells.fill(0x123456);
    PaintColourStyle(picture, style, 100, 40.0);
    const std::uint32_t first = picture.cells[0];
    for (std::uint32_t cell : picture.cells) ASSERT_EQ(cell, first) << "style " << style;
  }
}

// A style painted over a few rows and columns gives those cells the
// colours of the whole painting and leaves every other cell as it was,
// but for row 0's cells in those columns, which styles 15 and 16 make on
// the way.
TEST(ColourStylesTest, PaintingSomeCellsMatchesTheWholePaintingOnThem) {
  constexpr std::uint64_t kRows = (std::uint64_t{1} << 3) | (std::uint64_t{1} << 40) | (std::uint64_t{1} << 63);
  PictureColumns columns{};
  for (const int x : {1, 64, 127, 128, 191, 254}) columns[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
  constexpr std::uint32_t kUntouched = 0x123456;
  for (int style = 0; style < kColourStyleCount; ++style) {
    SCOPED_TRACE("style " + std::to_string(style));
    LightPicture whole, some;
    some.cells.fill(kUntouched);
    PaintColourStyle(whole, style, 60, 75.0);
    PaintColourStyle(some, style, 60, 75.0, kRows, columns);
    for (int y = 0; y < kPictureRows; ++y) {
      for (int x = 0; x < kPictureColumns; ++x) {
        const bool painted = HasColumn(columns, x) && (HasRow(kRows, y) || (y == 0 && (style == 15 || style == 16)));
        ASSERT_EQ(some.At(x, y), painted ? whole.At(x, y) : kUntouched) << "column " << x << " row " << y;
      }
    }
  }
}

}  // namespace
