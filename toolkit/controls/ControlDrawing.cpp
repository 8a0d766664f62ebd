#include "toolkit/controls/ControlDrawing.h"

#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"

void DrawStateCache(MControl& control, Canvas& dc, int states, int state,
                    const std::function<void(Canvas&, const CRect&, int)>& draw) {
  const CRect rect = control.GetRect();
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || states <= 0) return;
  if (!control.GetUpdate() || !control.GetMemDC() || control.GetMemDC()->Width() != w * states) {
    Canvas& cache = control.UpdateMemDC(dc, w * states, h);
    for (int i = 0; i < states; ++i) {
      cache.CopyFrom(dc, i * w, 0, w, h, rect.left, rect.top);
      const CRect column(i * w, 0, (i + 1) * w, h);
      cache.PushClip(column);
      draw(cache, column, i);
      cache.PopClip();
    }
  }
  if (state < 0 || state >= states) state = 0;
  dc.CopyFrom(*control.GetMemDC(), rect.left, rect.top, w, h, state * w, 0);
}

void DrawFocusMark(Canvas& dc, const CRect& rect) {
  if (rect.Width() < 4 || rect.Height() < 4) return;
  // Two-pixel dashes, light over a dark edge so the mark shows everywhere.
  constexpr ARGB kLight = 0xFFF0F0F0;
  constexpr ARGB kDark = 0xFF202020;
  const CRect r(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
  for (int x = r.left; x < r.right; ++x) {
    const ARGB c = ((x - r.left) / 2) % 2 ? kDark : kLight;
    dc.ClearRect(CRect(x, r.top, x + 1, r.top + 1), c);
    dc.ClearRect(CRect(x, r.bottom - 1, x + 1, r.bottom), c);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    const ARGB c = ((y - r.top) / 2) % 2 ? kDark : kLight;
    dc.ClearRect(CRect(r.left, y, r.left + 1, y + 1), c);
    dc.ClearRect(CRect(r.right - 1, y, r.right, y + 1), c);
  }
}

bool ShowsFocusMark(const MControl& control) {
  PaintManager* manager = control.GetManager();
  return control.IsFocused() && manager && manager->IsFocusVisible();
}

void ShowHandCursor(MControl& control, bool hand) {
  if (PaintManager* manager = control.GetManager()) manager->SetCursor(hand ? L"hand" : L"arrow");
}
