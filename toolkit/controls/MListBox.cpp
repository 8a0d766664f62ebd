#include "toolkit/controls/MListBox.h"

#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"

MListBox::MListBox(MObject* parent, unsigned id, CRect rect, int visible) : DListBox(parent, id, rect, visible) {
  m_iconWidth = 8;
  m_dblClk = 1;
}

int MListBox::OnControlLButtonDblClk(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 1;
  const int row = RowAt(point);
  if (row >= 0) {
    m_curSel = row;
    Redraw();
    SendMessageW(CN_DBLCLK, static_cast<unsigned>(row), 0);
  }
  return 1;
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MListBox",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = false,
                                                .make = ControlFactory::MakeVisibleOnly<MListBox>});
}  // namespace
