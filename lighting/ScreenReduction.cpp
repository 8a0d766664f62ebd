#include "lighting/ScreenReduction.h"

#include <vector>

void ReduceScreen(const platform::ScreenPixels& screen, CellPicture& cells) {
  cells.fill(0);
  if (!screen.pixels || screen.width <= 0 || screen.height <= 0) return;
  // Which screen column and row each picture column and row shows.
  // The channels where the capture put them (X11 and a screen cast's
  // formats differ).
  const int redShift = screen.redShift, greenShift = screen.greenShift, blueShift = screen.blueShift;
  std::array<int, kStretchWidth> sourceColumn{};
  for (int x = 0; x < kStretchWidth; ++x) sourceColumn[static_cast<std::size_t>(x)] = x * screen.width / kStretchWidth;
  for (int cellRow = 0; cellRow < kCellPictureRows; ++cellRow) {
    const int top = cellRow * kStretchHeight / kCellPictureRows;
    const int bottom = (cellRow + 1) * kStretchHeight / kCellPictureRows;
    std::array<std::uint32_t, kCellPictureColumns * 3> sums{};
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* line = screen.pixels + static_cast<std::ptrdiff_t>(y * screen.height / kStretchHeight) * screen.stride;
      for (int cellColumn = 0; cellColumn < kCellPictureColumns; ++cellColumn) {
        const int left = cellColumn * kStretchWidth / kCellPictureColumns;
        const int right = (cellColumn + 1) * kStretchWidth / kCellPictureColumns;
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int x = left; x < right; ++x) {
          const std::uint32_t pixel = line[sourceColumn[static_cast<std::size_t>(x)]];
          red += (pixel >> redShift) & 0xFF;
          green += (pixel >> greenShift) & 0xFF;
          blue += (pixel >> blueShift) & 0xFF;
        }
        auto* sum = &sums[static_cast<std::size_t>(cellColumn * 3)];
        sum[0] += red;
        sum[1] += green;
        sum[2] += blue;
      }
    }
    for (int cellColumn = 0; cellColumn < kCellPictureColumns; ++cellColumn) {
      const int left = cellColumn * kStretchWidth / kCellPictureColumns;
      const int right = (cellColumn + 1) * kStretchWidth / kCellPictureColumns;
      const auto count = static_cast<std::uint32_t>((right - left) * (bottom - top));
      const auto* sum = &sums[static_cast<std::size_t>(cellColumn * 3)];
      cells[static_cast<std::size_t>(cellColumn * kCellPictureRows + cellRow)] =
          (sum[0] / count) | ((sum[1] / count) << 8) | ((sum[2] / count) << 16);
    }
  }
}
