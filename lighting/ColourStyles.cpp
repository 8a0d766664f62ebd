#include "lighting/ColourStyles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <initializer_list>

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kOrange = 0x0040FF;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kCyan = 0xFFFF00;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kViolet = 0xFF0040;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

std::uint32_t Scale(std::uint32_t colour, int k) {
  const auto channel = [&](int shift) { return ((colour >> shift) & 0xFF) * static_cast<std::uint32_t>(k) / 256; };
  return PackRgb(channel(0), channel(8), channel(16));
}

// Every column of a row at once where all are wanted (as the picture lies
// in memory), otherwise only the wanted ones.
template <typename Paint>
void PaintRow(const PictureColumns& columns, Paint paint) {
  if (columns == kAllPictureColumns) {
    for (int x = 0; x < kPictureColumns; ++x) paint(x);
  } else {
    ForEachColumn(columns, paint);
  }
}

void Fill(LightPicture& picture, std::uint32_t colour, std::uint64_t rows, const PictureColumns& columns) {
  if (rows == kAllPictureRows && columns == kAllPictureColumns) return picture.cells.fill(colour);
  for (int y = 0; y < kPictureRows; ++y) {
    if (HasRow(rows, y)) PaintRow(columns, [&](int x) { picture.At(x, y) = colour; });
  }
}

// Styles whose colour depends on the column alone: the first row is made,
// the others copy it.
void RepeatFirstRow(LightPicture& picture, std::uint64_t rows, const PictureColumns& columns) {
  for (int y = 1; y < kPictureRows; ++y) {
    if (!HasRow(rows, y)) continue;
    if (columns == kAllPictureColumns) {
      std::copy_n(&picture.At(0, 0), kPictureColumns, &picture.At(0, y));
    } else {
      ForEachColumn(columns, [&](int x) { picture.At(x, y) = picture.At(x, 0); });
    }
  }
}

// Rows 1-63 run from the list's first colour at the bottom to its last at
// the top; row 0, the meter row, from the first at the centre to the last at
// both ends.
void PaintBands(LightPicture& picture, std::initializer_list<std::uint32_t> list, int k, std::uint64_t rows,
                const PictureColumns& columns) {
  const int count = static_cast<int>(list.size());
  for (int y = 1; y < kPictureRows; ++y) {
    if (!HasRow(rows, y)) continue;
    const std::uint32_t colour = Scale(list.begin()[count * (63 - y) / 63], k);
    PaintRow(columns, [&](int x) { picture.At(x, y) = colour; });
  }
  if (!HasRow(rows, 0)) return;
  PaintRow(columns, [&](int x) {
    const int entry = x >= 128 ? (x - 128) * count / 128 : std::min(count * (128 - x) / 128, count - 1);
    picture.At(x, 0) = Scale(list.begin()[entry], k);
  });
}

// The rainbow's three channels at each whole degree before the brightness
// scale, built once: the style asks for 256 columns every frame.
struct RainbowLevels {
  std::array<std::array<int, 3>, 360> levels{};
  RainbowLevels() {
    for (int degrees = 0; degrees < 360; ++degrees) {
      const double a = static_cast<double>(degrees) / 360.0 * 2.0 * 3.14;
      const auto level = [](double angle) { return static_cast<int>((std::sin(angle) + 1.0) * 127.0); };
      levels[static_cast<std::size_t>(degrees)] = {level(a), level(a - 2.0933335), level(a + 2.0933335)};
    }
  }
};

std::uint32_t RainbowColour(int column, double hue, int k) {
  static const RainbowLevels rainbow;
  const long whole = static_cast<long>(std::floor(1.4117647 * column - hue));
  const long degrees = ((whole % 360) + 360) % 360;
  const auto& level = rainbow.levels[static_cast<std::size_t>(degrees)];
  const auto channel = [&](int value) { return static_cast<std::uint32_t>(k * value / 256); };
  return PackRgb(channel(level[0]), channel(level[1]), channel(level[2]));
}

// Angle of every cell around a centre, in degrees 0-360, built once.
using AngleTable = std::array<double, kPictureColumns * kPictureRows>;
AngleTable MakeAngles(int centreColumn, int centreRow) {
  AngleTable table{};
  for (int y = 0; y < kPictureRows; ++y) {
    for (int x = 0; x < kPictureColumns; ++x) {
      const double degrees = std::atan2(y - centreRow, x - centreColumn) * 180.0 / std::numbers::pi + 180.0;
      table[static_cast<std::size_t>(y * kPictureColumns + x)] = std::fmod(degrees, 360.0);
    }
  }
  return table;
}

// HueColour for a hue already in 0-360, without its modulo: this runs for
// every cell of the picture each frame.
inline std::uint32_t SectorColour(double h, int value) {
  const double sixths = h * (1.0 / 60.0);
  int sector = static_cast<int>(sixths);
  if (sector > 5) sector = 5;
  const double f = sixths - sector;
  const auto v = static_cast<std::uint32_t>(value);
  const auto q = static_cast<std::uint32_t>(value * (1.0 - f));
  const auto t = static_cast<std::uint32_t>(value * f);
  switch (sector) {
    case 0: return PackRgb(v, t, 0);
    case 1: return PackRgb(q, v, 0);
    case 2: return PackRgb(0, v, t);
    case 3: return PackRgb(0, q, v);
    case 4: return PackRgb(t, 0, v);
    default: return PackRgb(v, 0, q);
  }
}

void PaintWheel(LightPicture& picture, const AngleTable& angles, double hue, int k, std::uint64_t rows,
                const PictureColumns& columns) {
  double shift = std::fmod(hue, 360.0);
  if (shift < 0) shift += 360.0;
  const auto paint = [&](std::size_t i) {
    double h = angles[i] + shift;
    if (h >= 360.0) h -= 360.0;
    picture.cells[i] = SectorColour(h, k);
  };
  for (int y = 0; y < kPictureRows; ++y) {
    if (!HasRow(rows, y)) continue;
    const auto row = static_cast<std::size_t>(y * kPictureColumns);
    PaintRow(columns, [&](int x) { paint(row + static_cast<std::size_t>(x)); });
  }
}

// Row 0 of a style whose colour depends on the column alone, made for
// `columns`, then repeated over `rows`.
template <typename ColourOf>
void PaintByColumn(LightPicture& picture, ColourOf colourOf, std::uint64_t rows, const PictureColumns& columns) {
  PaintRow(columns, [&](int x) { picture.At(x, 0) = colourOf(x); });
  RepeatFirstRow(picture, rows, columns);
}

}  // namespace

int BrightnessScale(int brightness) { return 255 * std::clamp(brightness, 0, 100) / 100; }

std::uint32_t HueColour(double hue, int value) {
  double h = std::fmod(hue, 360.0);
  if (h < 0) h += 360.0;
  return SectorColour(h, value);
}

void PaintColourStyle(LightPicture& picture, int style, int brightness, double hue, std::uint64_t rows,
                      const PictureColumns& columns) {
  const int k = BrightnessScale(brightness);
  switch (style) {
    case 1: return Fill(picture, Scale(kWhite, k), rows, columns);
    case 2: return Fill(picture, Scale(kRed, k), rows, columns);
    case 3: return Fill(picture, Scale(kOrange, k), rows, columns);
    case 4: return Fill(picture, Scale(kYellow, k), rows, columns);
    case 5: return Fill(picture, Scale(kGreen, k), rows, columns);
    case 6: return Fill(picture, Scale(kCyan, k), rows, columns);
    case 7: return Fill(picture, Scale(kBlue, k), rows, columns);
    case 8: return Fill(picture, Scale(kViolet, k), rows, columns);
    case 9: return PaintBands(picture, {kGreen, kYellow, kRed}, k, rows, columns);
    case 10: return PaintBands(picture, {kGreen, kWhite, kRed}, k, rows, columns);
    case 11: return PaintBands(picture, {kBlue, kCyan, kWhite}, k, rows, columns);
    case 12: return PaintBands(picture, {kRed, kWhite, kBlue}, k, rows, columns);
    case 13: return PaintBands(picture, {kRed, kYellow, kGreen, kCyan, kBlue, kMagenta}, k, rows, columns);
    case 14: return PaintBands(picture, {kMagenta, kBlue, kCyan, kGreen, kYellow, kRed}, k, rows, columns);
    case 15:
      return PaintByColumn(picture, [&](int x) { return RainbowColour(x, hue, k); }, rows, columns);
    case 16:
      return PaintByColumn(picture, [&](int x) { return HueColour(256 - x + hue, k); }, rows, columns);
    case 17: {
      static const AngleTable middle = MakeAngles(128, 32);
      return PaintWheel(picture, middle, hue, k, rows, columns);
    }
    case 18: {
      static const AngleTable bottom = MakeAngles(128, 64);
      return PaintWheel(picture, bottom, hue, k, rows, columns);
    }
    case 19: return Fill(picture, HueColour(hue, k), rows, columns);
    case 20: return Fill(picture, RainbowColour(1, hue, k), rows, columns);
    default: return Fill(picture, 0, rows, columns);
  }
}
