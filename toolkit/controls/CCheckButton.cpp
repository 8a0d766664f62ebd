#include "toolkit/controls/CCheckButton.h"

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/PaintManager.h"

CCheckButton::CCheckButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_states = 8;
  m_tabStop = 1;
  if (!enabled) m_state = 3;
}

void CCheckButton::SetState(int state, int flag) {
  if (state == m_state) return;
  m_state = state;
  if (m_visible) UpdateControl(flag);
}

int CCheckButton::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || m_pressed) return 0;
  const bool inside = m_rect.PtInRect(point);
  SetState(Base() + (inside ? 1 : 0), 0);
  return inside ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = 1;
  SetState(Base() + 2, 0);
  return 1;
}

int CCheckButton::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const bool wasPressed = m_state == 2 || m_state == 6;
  m_pressed = 0;
  if (m_rect.PtInRect(point) && wasPressed) {
    m_check = !m_check;
    SetState(Base() + 1, 0);
    SendMessageW(CN_CLICK, 0, 0);
  } else {
    SetState(Base() + (m_rect.PtInRect(point) ? 1 : 0), 0);
  }
  return 1;
}

bool CCheckButton::IsToggleKey(unsigned vk, unsigned modifiers) const {
  if (m_hotKey != 0 && vk == m_hotKey && modifiers == m_hotKeyModifiers) return true;
  return vk == static_cast<unsigned>(VirtualKey::Space) && modifiers == 0 && m_focused;
}

int CCheckButton::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  (void)repeat;
  if (!IsToggleKey(vk, modifiers)) return 0;
  const int check = SetCheck(!m_check);
  SendMessageW(CN_TOGGLE, 0, static_cast<long>(check));
  return 1;
}

int CCheckButton::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0) return 0;
  if (vk != static_cast<unsigned>(VirtualKey::Space) && vk != static_cast<unsigned>(VirtualKey::Return)) return 0;
  const int check = SetCheck(!m_check);
  SendMessageW(CN_CLICK, 0, 0);
  SendMessageW(CN_TOGGLE, 0, static_cast<long>(check));
  return 1;
}

int CCheckButton::SetCheck(int check) {
  if (!m_enabled) return m_check;
  check = check ? 1 : 0;
  const bool changed = check != m_check;
  m_check = check;
  m_state = Base();
  if (changed && m_visible) UpdateControl(0);
  return m_check;
}

int CCheckButton::SetControlFocus(int focus) {
  m_focused = focus;
  if (m_visible && m_enabled) UpdateControl(1);
  return MControl::SetControlFocus(focus);
}

void CCheckButton::SetControlEnabled(int enabled) {
  MControl::SetControlEnabled(enabled);
  m_state = Base() + (enabled ? 0 : 3);
}

int CCheckButton::SetImage(const wchar_t* file, int states) {
  const int visible = m_visible;
  // The picture is taken without the redraw the base would ask for.
  m_visible = 0;
  const int result = MControlFont::SetImage(file, states);
  m_visible = visible;
  return result;
}

void CCheckButton::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  DrawCached(dc, 8, m_state, [this](Canvas& cache, const CRect& column, int i) {
    int boxWidth = 0;
    if (m_image && m_sliceWidth > 0) {
      const int y = column.top + (column.Height() - m_imageHeight) / 2;
      DrawImageState(cache, CRect(column.left, y, column.left + m_sliceWidth, y + m_imageHeight), i);
      boxWidth = m_sliceWidth;
    }
    if (m_title.empty()) return;
    TextFormat format;
    format.vertical = TextAlign::Center;
    const CRect text(column.left + boxWidth + 8, column.top, column.right, column.bottom);
    cache.DrawText(m_title, text, GetDrawFont(), format, (i == 3 || i == 7) ? 0xFE808080 : m_textColour);
  });
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CCheckButton",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<CCheckButton>});
}  // namespace

void CCheckButton::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::CheckBox;
  out.name = m_title.empty() ? m_tooltip : m_title;
  out.states |= platform::accessible_state::kCheckable;
  if (m_check) out.states |= platform::accessible_state::kChecked;
  out.actions = {"click"};
}

bool CCheckButton::DoAccessibleAction(int item, int action) {
  if (item >= 0 || action != 0) return false;
  return OnFocusKey(static_cast<unsigned>(VirtualKey::Return), 0) != 0;
}
