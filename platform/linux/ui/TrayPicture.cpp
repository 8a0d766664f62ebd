#include "platform/linux/ui/TrayPicture.h"

#include <algorithm>

namespace platform {

std::vector<uint32_t> FitPicture(const std::vector<uint32_t>& pixels, int width, int height, int boxWidth,
                                 int boxHeight) {
  std::vector<uint32_t> out(static_cast<size_t>(std::max(boxWidth, 0)) * std::max(boxHeight, 0), 0);
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0 ||
      pixels.size() < static_cast<size_t>(width) * height) {
    return out;
  }
  // The scaled size, by the tighter of the two ratios.
  int w = boxWidth, h = boxHeight;
  if (static_cast<long>(width) * boxHeight > static_cast<long>(height) * boxWidth) {
    h = std::max(1, static_cast<int>(static_cast<long>(height) * boxWidth / width));
  } else {
    w = std::max(1, static_cast<int>(static_cast<long>(width) * boxHeight / height));
  }
  const int left = (boxWidth - w) / 2;
  const int top = (boxHeight - h) / 2;
  for (int y = 0; y < h; ++y) {
    const int y0 = y * height / h;
    const int y1 = std::max(y0 + 1, (y + 1) * height / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * width / w;
      const int x1 = std::max(x0 + 1, (x + 1) * width / w);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = pixels[static_cast<size_t>(sy) * width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xFF;
        }
      }
      const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (c * 8);
      out[static_cast<size_t>(top + y) * boxWidth + left + x] = p;
    }
  }
  return out;
}

std::vector<uint8_t> NetworkArgbBytes(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> bytes;
  bytes.reserve(pixels.size() * 4);
  for (const uint32_t p : pixels) {
    const unsigned a = p >> 24;
    auto straight = [a](unsigned premultiplied) {
      return static_cast<uint8_t>(a ? std::min(255u, (premultiplied * 255 + a / 2) / a) : 0);
    };
    bytes.push_back(static_cast<uint8_t>(a));
    bytes.push_back(straight((p >> 16) & 0xFF));
    bytes.push_back(straight((p >> 8) & 0xFF));
    bytes.push_back(straight(p & 0xFF));
  }
  return bytes;
}

}  // namespace platform
