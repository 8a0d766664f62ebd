#pragma once
// The music light's colour styles 0-20: plain colours, bands, the rainbow
// and the hue wheels, each painted over a whole 256 x 64 picture at a
// brightness of 0-100.  Styles 15-20 move with `hue` (degrees, 0-360).
//
// Thread rules: any thread; the functions keep no state of their own
// besides constant tables built on first use.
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

// Paints `style` over the picture's `rows` (the other rows keep what they
// held); unknown styles paint black.
void PaintColourStyle(LightPicture& picture, int style, int brightness, double hue,
                      std::uint64_t rows = kAllPictureRows);
