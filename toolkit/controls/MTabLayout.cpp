#include "toolkit/controls/MTabLayout.h"

#include "toolkit/core/ControlFactory.h"

MTabLayout::MTabLayout(MObject* parent, unsigned id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {
  m_states = 1;
  m_runTimer = 1;
}

int MTabLayout::PtInRect(CPoint point) {
  if (!m_visible) return 0;
  for (MControl* child : m_children) {
    if (child->PtInRect(point)) return 1;
  }
  return 0;
}

int MTabLayout::OnControlScroll(int kind, unsigned down, CPoint point) {
  if (m_virtualHeight <= m_rect.Height()) return 0;
  return MPanel::OnControlScroll(kind, down, point);
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MTabLayout",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = false,
                                                .make = ControlFactory::MakeVisibleOnly<MTabLayout>});
}  // namespace
