#pragma once
// What a user sees of the keyboard focus: the ring of the skin's accent
// colour the window draws just outside the focused control (two pixels
// wide, right beside it).  A probe takes (x, y) and gives the ARGB (or
// RGB) pixel there, from a window's picture or from the screen.
#include <cstdint>
#include <cstdlib>

namespace focus_mark {

// The skin's accent (the window frame's colour) as RGB.
constexpr uint32_t kAccent = 0x10A8FD;

inline bool IsAccent(uint32_t pixel, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((kAccent >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Whether the ring is on all four sides of the box [left, right) x [top, bottom).
template <class Probe>
bool AroundBox(Probe probe, int left, int top, int right, int bottom) {
  const int x = (left + right) / 2, y = (top + bottom) / 2;
  return IsAccent(probe(left - 2, y)) && IsAccent(probe(right + 1, y)) && IsAccent(probe(x, top - 2)) &&
         IsAccent(probe(x, bottom + 1));
}

}  // namespace focus_mark
