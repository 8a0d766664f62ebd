#include "tools/taviui-gallery/WindowPicture.h"

#include <cstring>
#include <vector>

#include "toolkit/core/Canvas.h"

namespace gallery {

bool SaveWindowPicture(platform::Window& window, const std::string& file) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!window.CaptureContents(pixels, w, h)) return false;
  Canvas shot(w, h);
  if (!shot.IsValid()) return false;
  for (int y = 0; y < h; ++y) {
    std::memcpy(shot.Bits() + static_cast<size_t>(y) * shot.Stride(), &pixels[static_cast<size_t>(y) * w],
                static_cast<size_t>(w) * 4);
  }
  shot.MarkDirty();
  return shot.SavePng(file);
}

}  // namespace gallery
