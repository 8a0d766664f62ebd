#include "toolkit/controls/CColorButton.h"

#include "toolkit/controls/ControlGroup.h"
#include "toolkit/core/ControlFactory.h"

CColorButton::CColorButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, L"", visible, enabled) {
  // A swatch has no title to align.
  m_hAlign = 0;
}

void CColorButton::SetColor(COLORREF colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  UpdateControl(1);
}

void CColorButton::SetVisibleBorder(bool on) {
  m_border = on;
  if (m_visible) UpdateControl(1);
}

void CColorButton::OnActivated() {
  m_check = 1;
  ResetGroupCheck();
  UpdateControl(0);
}

int CColorButton::SetCheck(int check) {
  if (!m_enabled) return m_check;
  check = check ? 1 : 0;
  const bool changed = check != m_check;
  m_check = check;
  m_state = check ? 2 : 0;
  if (changed) {
    ResetGroupCheck();
    UpdateControl(0);
  }
  return m_check;
}

void CColorButton::SetControlCheck(int check) {
  m_check = check ? 1 : 0;
  m_state = m_check ? 2 : (m_enabled ? 0 : 3);
  UpdateControl(0);
}

int CColorButton::ResetGroupCheck() {
  if (!m_parent) return 0;
  for (MControl* sibling : GroupSiblings(*this)) {
    if (sibling == this || !sibling->IsClass(GetClassNameW()) || !sibling->IsVisible() || !sibling->IsEnabled()) {
      continue;
    }
    auto* swatch = static_cast<CColorButton*>(sibling);
    if (swatch->m_group != m_group) continue;
    swatch->m_check = 0;
    swatch->m_state = 0;
    swatch->UpdateControl(0);
  }
  return 1;
}

void CColorButton::DrawState(Canvas& cache, const CRect& column, int i) {
  const ARGB colour = ArgbFromColorRef(m_colour);
  const int w = column.Width(), h = column.Height();
  const auto inset = [&](int d) { return CRect(column.left + d, column.top + d, column.right - d, column.bottom - d); };
  if (m_border) {
    cache.ClearRect(column, ArgbFromColorRef(0xEBEBEB));
    cache.ClearRect(inset(1), ArgbFromColorRef(0x050505));
    cache.ClearRect(inset(3), colour);
    return;
  }
  if (m_image && m_sliceWidth > 0) {
    cache.DrawCanvas(m_image->GetFrame(0), column.left, column.top, w, h, 0, 0, m_image->GetWidth(),
                     m_image->GetHeight());
  } else {
    cache.ClearRect(inset(2), colour);
  }
  if (i == 0) return;
  // A two-pixel ring at (1, 1, width - 2, height - 2).
  const ARGB ring = i == 3 ? 0xFF808080 : 0xFFF5F5F5;
  const CRect outer(column.left + 1, column.top + 1, column.right - 1, column.bottom - 1);
  cache.ClearRect(CRect(outer.left, outer.top, outer.right, outer.top + 2), ring);
  cache.ClearRect(CRect(outer.left, outer.bottom - 2, outer.right, outer.bottom), ring);
  cache.ClearRect(CRect(outer.left, outer.top, outer.left + 2, outer.bottom), ring);
  cache.ClearRect(CRect(outer.right - 2, outer.top, outer.right, outer.bottom), ring);
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CColorButton",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<CColorButton>});
}  // namespace
