#include "toolkit/controls/CRadioButton.h"

#include "toolkit/controls/ControlGroup.h"
#include "toolkit/core/ControlNotify.h"

CRadioButton::CRadioButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : CCheckButton(parent, id, rect, title, visible, enabled) {}

int CRadioButton::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const bool wasPressed = m_state == 2 || m_state == 6;
  m_pressed = 0;
  if (m_rect.PtInRect(point) && wasPressed) {
    m_check = 1;
    ResetGroupCheck();
    SetState(5, 0);
    UpdateControl(0);
    SendMessageW(CN_CLICK, 0, 0);
  } else {
    SetState(Base() + (m_rect.PtInRect(point) ? 1 : 0), 0);
  }
  return 1;
}

int CRadioButton::OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) {
  (void)repeat;
  if (!IsToggleKey(vk, modifiers)) return 0;
  if (m_enabled) {
    const bool changed = !m_check;
    m_check = 1;
    m_state = 4;
    if (changed) {
      ResetGroupCheck();
      UpdateControl(0);
    }
  }
  SendMessageW(CN_TOGGLE, 0, static_cast<long>(m_check));
  return 1;
}

int CRadioButton::SetCheck(int check) {
  if (!m_enabled) return m_check;
  check = check ? 1 : 0;
  const bool changed = check != m_check;
  m_check = check;
  m_state = Base();
  if (changed) {
    ResetGroupCheck();
    if (m_visible) UpdateControl(0);
  }
  return m_check;
}

void CRadioButton::SetControlCheck(int check) {
  m_check = check ? 1 : 0;
  m_state = Base() + (m_enabled ? 0 : 3);
  UpdateControl(0);
}

int CRadioButton::ResetGroupCheck() {
  if (!m_parent) return 0;
  for (MControl* sibling : GroupSiblings(*this)) {
    if (sibling == this || !sibling->IsClass(GetClassNameW())) continue;
    auto* radio = static_cast<CRadioButton*>(sibling);
    if (radio->m_group != m_group) continue;
    radio->m_check = 0;
    radio->m_state = radio->m_enabled ? 0 : 3;
    radio->UpdateControl(0);
  }
  return 1;
}
