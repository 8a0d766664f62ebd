#pragma once
// Drawing steps the controls share: the hover cursor.  The cached drawing
// of a control's states is MControl::DrawCached; the keyboard focus mark is
// the window's (PaintManager).
// Thread-safety: UI thread (like the controls that call them).
class MControl;

// The hand over a control that acts on a click, the arrow elsewhere.
void ShowHandCursor(MControl& control, bool hand);
