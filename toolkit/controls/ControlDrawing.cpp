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

void ShowHandCursor(MControl& control, bool hand) {
  if (PaintManager* manager = control.GetManager()) manager->SetCursor(hand ? L"hand" : L"arrow");
}
