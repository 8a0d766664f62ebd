#pragma once
// The tray icon's picture in the forms the two hosts take.  Pure functions;
// any thread.
#include <cstdint>
#include <vector>

namespace platform {

// `pixels` (premultiplied ARGB, width x height) scaled to fit a box of
// boxWidth x boxHeight, keeping its proportions, centred, clear around it.
// Each box pixel averages the source pixels it covers.
std::vector<uint32_t> FitPicture(const std::vector<uint32_t>& pixels, int width, int height, int boxWidth,
                                 int boxHeight);

// The bytes of a StatusNotifierItem pixmap: per pixel A, R, G, B (network
// order), not premultiplied.
std::vector<uint8_t> NetworkArgbBytes(const std::vector<uint32_t>& pixels);

}  // namespace platform
