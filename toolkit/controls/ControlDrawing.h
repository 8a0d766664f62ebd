#pragma once
// Drawing steps the controls share: the state cache (every state of a
// control rendered once, side by side, each over a copy of what lies under
// the control, so a state change only copies another column) and the hover
// cursor.  The keyboard focus mark is the window's (PaintManager).
// Thread-safety: UI thread (like the controls that call them).
#include <functional>

#include "toolkit/core/Canvas.h"
#include "toolkit/core/Types.h"

class MControl;

// Renders the control's cache when it is stale (`states` columns of the
// control's size; draw(cache, column rectangle, state) paints one), then
// copies column `state` to the control's place in dc.
void DrawStateCache(MControl& control, Canvas& dc, int states, int state,
                    const std::function<void(Canvas&, const CRect&, int)>& draw);

// The hand over a control that acts on a click, the arrow elsewhere.
void ShowHandCursor(MControl& control, bool hand);
