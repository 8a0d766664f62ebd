#include "toolkit/controls/CImageButton.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/PaintManager.h"

CImageButton::CImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CImageButton::DrawState(Canvas& cache, const CRect& column, int state) {
  if (m_image && m_sliceWidth > 0) {
    cache.DrawCanvas(m_image->GetFrame(0), column.left, column.top, m_sliceWidth, m_imageHeight,
                     state * m_sliceWidth, 0, m_sliceWidth, m_imageHeight);
  }
  DrawIcon(cache, column, state);
}

void CImageButton::OnStateChanged(int before) {
  if (m_balloonMode == AIRBLADDER_NONE || m_title.empty() || !m_manager) return;
  platform::Window* window = m_manager->GetPaintWnd();
  if (!window) return;
  if (m_state == 1 && before != 1) {
    const int x = m_balloonMode == AIRBLADDER_AT_RIGHT ? m_rect.right : m_rect.left;
    const platform::Point at = window->ClientToScreen({x, m_rect.top + m_rect.Height() / 2});
    const AIRBLADDER_TYPE type = m_balloonMode == AIRBLADDER_AT_RIGHT ? AIRBLADDER_LEFT : AIRBLADDER_RIGHT;
    if (m_manager->SetAirBladderMsg(m_title.c_str(), CPoint(at.x, at.y), type, AIRBLADDER_MODE_DEFAULT)) {
      m_manager->ShowAirBladder(1, static_cast<int>(m_id));
    }
  } else if (m_state != 1 && before == 1) {
    m_manager->ShowAirBladder(0, static_cast<int>(m_id));
  }
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CImageButton",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<CImageButton>});
}  // namespace
