#pragma once
// The music light's colour styles 0-20: plain colours, bands, the rainbow
// and the hue wheels, each painted over a whole 256 x 64 picture at a
// brightness of 0-100.  Styles 15-20 move with `hue` (degrees, 0-360).
//
// Thread rules: any thread; the functions keep no state of their own
// besides constant tables built on first use.
#include <array>
#include <bit>
#include <cstdint>

#include "lighting/LightPicture.h"

constexpr int kColourStyleCount = 21;

// Red, green and blue (each 0-255) in the Windows RGB layout.
constexpr std::uint32_t PackRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// The scale factor of a brightness: 255 at 100, 0 at 0.
int BrightnessScale(int brightness);
// Hue (degrees, any value; taken modulo 360) at full saturation and value
// `value` (0-255), by the six-sector conversion.
std::uint32_t HueColour(double hue, int value);

// Rows of the picture as bits (bit y for row y): all of them, or only those
// a reader samples, so that a frame costs nothing for rows nobody reads.
constexpr std::uint64_t kAllPictureRows = ~std::uint64_t{0};
constexpr bool HasRow(std::uint64_t rows, int y) { return (rows >> y) & 1u; }

// Columns of the picture as bits (bit x % 64 of word x / 64), in the same
// way: the keys read one column in fifteen.
using PictureColumns = std::array<std::uint64_t, kPictureColumns / 64>;
constexpr PictureColumns kAllPictureColumns = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0},
                                               ~std::uint64_t{0}};
constexpr bool HasColumn(const PictureColumns& columns, int x) { return (columns[x / 64] >> (x % 64)) & 1u; }
// Calls `visit` with every column of `columns`, left to right.
template <typename Visit>
void ForEachColumn(const PictureColumns& columns, Visit visit) {
  for (std::size_t word = 0; word < columns.size(); ++word) {
    for (std::uint64_t bits = columns[word]; bits != 0; bits &= bits - 1) {
      visit(static_cast<int>(64 * word) + std::countr_zero(bits));
    }
  }
}

// Paints `style` over the picture's cells in `rows` and `columns`; unknown
// styles paint black.  The other cells keep what they held, except that
// styles 15 and 16 make row 0's cells in `columns` on the way.
void PaintColourStyle(LightPicture& picture, int style, int brightness, double hue,
                      std::uint64_t rows = kAllPictureRows, const PictureColumns& columns = kAllPictureColumns);
