#pragma once
// The music light's colour picture: 256 columns by 64 rows of colours in
// the Windows RGB layout (red in bits 0-7, green 8-15, blue 16-23), row 0 at
// the top, stored row by row.
#include <array>
#include <cstdint>

constexpr int kPictureColumns = 256;
constexpr int kPictureRows = 64;

struct LightPicture {
  std::array<std::uint32_t, kPictureColumns * kPictureRows> cells{};

  std::uint32_t At(int column, int row) const { return cells[static_cast<std::size_t>(row * kPictureColumns + column)]; }
  std::uint32_t& At(int column, int row) { return cells[static_cast<std::size_t>(row * kPictureColumns + column)]; }
};
