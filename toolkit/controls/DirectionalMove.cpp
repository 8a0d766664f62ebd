#include "toolkit/controls/DirectionalMove.h"

#include <limits>

#include "platform/VirtualKeys.h"

int MoveInDirection(std::span<const CRect> rects, int from, unsigned vk) {
  const int key = static_cast<int>(vk);
  int dx = 0, dy = 0;
  if (key == VirtualKey::Left) dx = -1;
  else if (key == VirtualKey::Right) dx = 1;
  else if (key == VirtualKey::Up) dy = -1;
  else if (key == VirtualKey::Down) dy = 1;
  if (rects.empty() || (dx == 0 && dy == 0)) return -1;
  if (from < 0 || from >= static_cast<int>(rects.size())) return 0;
  const CRect& here = rects[static_cast<size_t>(from)];
  const long long cx = here.left + here.right, cy = here.top + here.bottom;  // doubled centre
  // Parts within 45 degrees of the arrow's line come first; only where none
  // is, one further to the side (the last key of a shorter row).
  int best = from;
  bool bestInCone = false;
  long long bestScore = std::numeric_limits<long long>::max();
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    if (i == from) continue;
    const CRect& r = rects[static_cast<size_t>(i)];
    const long long x = r.left + r.right - cx, y = r.top + r.bottom - cy;
    const long long ahead = dx != 0 ? x * dx : y * dy;
    const long long aside = dx != 0 ? y : x;
    if (ahead <= 0) continue;
    const bool inCone = (aside < 0 ? -aside : aside) <= ahead;
    // Off to the side counts twice as much as ahead (squared: four times).
    const long long score = ahead * ahead + 4 * aside * aside;
    if ((inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
      bestInCone = inCone;
      bestScore = score;
      best = i;
    }
  }
  return best;
}
