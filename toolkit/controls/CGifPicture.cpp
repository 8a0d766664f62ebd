#include "toolkit/controls/CGifPicture.h"

#include "toolkit/core/ControlFactory.h"

CGifPicture::CGifPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
  m_runTimer = 1;
}

void CGifPicture::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  // Its frames advance with the window's periodic tick: inside a control
  // the parent passes the tick on (the run-timer flag); at the top level of
  // a dialog it registers itself.
  if (!dynamic_cast<MControl*>(m_parent)) AddMTimer();
}

int CGifPicture::SetImage(const wchar_t* file, int count) {
  (void)count;
  MControlFont::SetImage(file, 4);
  m_frameCount = m_image ? static_cast<int>(m_image->GetFrameCount()) : 0;
  UpdateControl(1);
  return 0;
}

int CGifPicture::SetRunState(int run, int frame) {
  if (m_frameCount < 2) return 0;
  m_frame = (frame >= 0 && frame < m_frameCount) ? frame : 0;
  m_running = run != 0;
  m_ticks = 0;
  UpdateControl(1);
  return 1;
}

int CGifPicture::OnControlTimer() {
  if (!m_running || !m_visible || m_frameCount < 2) return 0;
  if (++m_ticks < kTicksPerFrame) return 0;
  m_ticks = 0;
  m_frame = (m_frame + 1) % m_frameCount;
  UpdateControl(1);
  return 1;
}

int CGifPicture::OnControlMouseMove(unsigned flags, CPoint point) {
  const bool inside = m_rect.PtInRect(point);
  if (!m_hoverActive || !m_enabled || (flags & 0x0001) || inside == m_hovered) {
    m_hovered = inside;
    return 0;
  }
  m_hovered = inside;
  SetRunState(inside ? 1 : 0, 0);
  return 1;
}

void CGifPicture::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, [&](Canvas& cache) {
    const int w = m_rect.Width(), h = m_rect.Height();
    if (m_image) {
      const Canvas& frame = m_image->GetFrame(static_cast<size_t>(m_frame));
      cache.DrawCanvas(frame, 0, 0, w, h, 0, 0, frame.Width(), frame.Height());
    }
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CGifPicture",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<CGifPicture>});
}  // namespace
