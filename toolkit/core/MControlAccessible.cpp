// What every control tells assistive technology unless it says more: a
// group named by its tip, with the states all controls share.
#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"

namespace state = platform::accessible_state;

uint32_t MControl::CommonAccessibleStates() const {
  uint32_t states = 0;
  if (m_enabled) states |= state::kEnabled;
  if (m_visible) states |= state::kVisible;
  if (m_visible && IsParentVisible()) states |= state::kShowing;
  if (GetFocusStopCount() > 0) states |= state::kFocusable;
  if (m_focused || (m_manager && m_manager->GetFocusControl() == this)) states |= state::kFocused;
  return states;
}

void MControl::DescribeAccessible(platform::AccessibleDescription& out) const {
  out.role = platform::AccessibleRole::Panel;
  out.name = m_tooltip;
  out.states = CommonAccessibleStates();
}

void MControl::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  (void)index;
  out.role = platform::AccessibleRole::Unknown;
}

CRect MControl::GetAccessibleItemRect(int index) const {
  (void)index;
  return m_rect;
}

bool MControl::DoAccessibleAction(int item, int action) {
  (void)item;
  (void)action;
  return false;
}

bool MControl::SetAccessibleValue(double value) {
  (void)value;
  return false;
}

bool MControl::SetAccessibleText(int item, const std::wstring& text) {
  (void)item;
  (void)text;
  return false;
}
