#include "toolkit/core/FocusChain.h"

#include <algorithm>

#include "toolkit/core/ControlList.h"
#include "toolkit/core/MControl.h"

namespace {

// Hidden controls and those that neither take the keyboard nor hold
// anything (backgrounds, pictures, labels) are left out before the rows are
// cut, so that a window-sized background does not make one row of all.
bool MayHoldStops(const MControl* control) {
  return control->IsVisible() &&
         (control->GetFocusStopCount() > 0 || !control->GetControls().Snapshot().empty() ||
          !control->GetAreaControls().Snapshot().empty());
}

void Collect(std::vector<MControl*> siblings, std::vector<FocusStop>& chain) {
  std::erase_if(siblings, [](const MControl* c) { return !MayHoldStops(c); });
  SortInReadingOrder(siblings);
  for (MControl* control : siblings) {
    if (control->IsEnabled()) {
      const int stops = control->GetFocusStopCount();
      for (int stop = 0; stop < stops; ++stop) chain.push_back({control, stop});
    }
    std::vector<MControl*> children = control->GetAreaControls().Snapshot();
    const std::vector<MControl*> ordinary = control->GetControls().Snapshot();
    children.insert(children.end(), ordinary.begin(), ordinary.end());
    if (!children.empty()) Collect(std::move(children), chain);
  }
}

}  // namespace

void SortInReadingOrder(std::vector<MControl*>& controls) {
  std::stable_sort(controls.begin(), controls.end(), [](const MControl* a, const MControl* b) {
    const CRect ra = a->GetRect(), rb = b->GetRect();
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  // Cut into rows, then order each row from the left.
  auto rowStart = controls.begin();
  while (rowStart != controls.end()) {
    const CRect first = (*rowStart)->GetRect();
    const int middle = first.top + first.Height() / 2;
    auto rowEnd = std::find_if(rowStart + 1, controls.end(),
                               [&](const MControl* c) { return c->GetRect().top > middle; });
    std::stable_sort(rowStart, rowEnd,
                     [](const MControl* a, const MControl* b) { return a->GetRect().left < b->GetRect().left; });
    rowStart = rowEnd;
  }
}

std::vector<FocusStop> BuildFocusChain(const ControlList& areas, const ControlList& controls) {
  std::vector<MControl*> top = areas.Snapshot();
  const std::vector<MControl*> rest = controls.Snapshot();
  top.insert(top.end(), rest.begin(), rest.end());
  std::vector<FocusStop> chain;
  Collect(std::move(top), chain);
  return chain;
}

bool IsShownInTree(const MControl* control) {
  for (const MControl* c = control; c; c = dynamic_cast<const MControl*>(c->GetParantObject())) {
    if (!c->IsVisible()) return false;
  }
  return control != nullptr;
}
