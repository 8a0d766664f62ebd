#pragma once
// The geometry every row list of the toolkit shares (record list, list box,
// drop-down list): rows of one height scrolled by the panel's vertical bar,
// whose range is the height of all rows.  The rows in view are drawn into
// a picture from the first visible row down, and that picture is shown
// from `cacheY`, so partly visible rows scroll by the pixel.
// Plain values; any thread.
#include <algorithm>

struct RowScroll {
  int offset = 0;      // pixels scrolled
  int first = 0;       // first row in view
  int last = -1;       // last row in view (-1: none)
  int cacheY = 0;      // where the window's top lies in the rows' picture

  // rows x rowHeight of content in a view `height` high, the bar at
  // `position` of `range`.
  static RowScroll Compute(int rows, int rowHeight, int height, int position, int range) {
    RowScroll s;
    if (rows <= 0 || rowHeight <= 0) return s;
    const long long overflow = static_cast<long long>(rows) * rowHeight - height;
    if (range >= 1 && overflow > 0) s.offset = static_cast<int>(overflow * position / range);
    s.first = std::max(0, s.offset / rowHeight);
    s.last = std::clamp((height + s.offset) / rowHeight, 0, rows - 1);
    s.first = std::min(s.first, s.last);
    s.cacheY = s.offset - s.first * rowHeight;
    return s;
  }
  int VisibleRows() const { return last >= first ? last - first + 1 : 0; }
};
