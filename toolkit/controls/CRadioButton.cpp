#include "toolkit/controls/CRadioButton.h"

#include <algorithm>
#include <vector>

#include "platform/VirtualKeys.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/ControlGroup.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/FocusChain.h"
#include "toolkit/core/PaintManager.h"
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

int CRadioButton::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled || modifiers != 0) return 0;
  const int key = static_cast<int>(vk);
  CRadioButton* target = nullptr;
  if (key == VirtualKey::Space || key == VirtualKey::Return) {
    target = this;
  } else if (key == VirtualKey::Up || key == VirtualKey::Left || key == VirtualKey::Down || key == VirtualKey::Right) {
    std::vector<MControl*> group;
    for (MControl* sibling : GroupSiblings(*this)) {
      if (!sibling->IsClass(GetClassNameW()) || !sibling->IsVisible() || !sibling->IsEnabled()) continue;
      if (static_cast<CRadioButton*>(sibling)->m_group == m_group) group.push_back(sibling);
    }
    SortInReadingOrder(group);
    const auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end()) return 0;
    const bool forward = key == VirtualKey::Down || key == VirtualKey::Right;
    const int n = static_cast<int>(group.size());
    const int index = static_cast<int>(at - group.begin());
    target = static_cast<CRadioButton*>(group[static_cast<size_t>((index + (forward ? 1 : n - 1)) % n)]);
  } else {
    return 0;
  }
  target->SetCheck(1);
  if (target != this && m_manager) m_manager->SetFocusStop(target, 0);
  target->SendMessageW(CN_CLICK, 0, 0);
  target->SendMessageW(CN_TOGGLE, 0, 1);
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

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CRadioButton",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<CRadioButton>});
}  // namespace

void CRadioButton::DescribeAccessible(platform::AccessibleDescription& out) const {
  CCheckButton::DescribeAccessible(out);
  out.role = platform::AccessibleRole::RadioButton;
}
