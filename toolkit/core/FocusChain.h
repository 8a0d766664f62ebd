#pragma once
// The window's Tab order, made from where the controls are: the shown,
// enabled tab stops of the whole control tree (areas, controls and the
// children of panels and pages), siblings in reading order (top to bottom,
// and left to right along a row), each control's own children right after
// it.  A page therefore is visited whole before the next sibling, and a
// control that is several stops (GetFocusStopCount) gives them in its
// own order.
//
// The chain is made anew for each Tab press: pages come and go, controls
// are shown, hidden and moved, and a kept list would go stale.
// Thread-safety: UI thread only (it walks the control tree).
#include <vector>

#include "toolkit/core/Types.h"

class ControlList;
class MControl;

struct FocusStop {
  MControl* control = nullptr;
  int stop = 0;
  bool operator==(const FocusStop&) const = default;
};

std::vector<FocusStop> BuildFocusChain(const ControlList& areas, const ControlList& controls);

// Orders sibling rectangles for reading: a control starts a new row when its
// top lies below the middle of the row's first (highest) control; within a
// row, left before right (and the higher first at the same left).
void SortInReadingOrder(std::vector<MControl*>& controls);

// Whether the control and every control above it are shown.
bool IsShownInTree(const MControl* control);
