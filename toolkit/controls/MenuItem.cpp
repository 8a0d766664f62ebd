#include "toolkit/controls/MenuItem.h"

#include <algorithm>

#include "platform/UiScale.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Image.h"

namespace {
constexpr ARGB kTitleColour = 0xFFFFFFFF;
constexpr ARGB kDisabledTitleColour = 0xFE808080;
}  // namespace

MenuItem::MenuItem(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_states = 3;
  m_vAlign = 4;
  m_state = enabled ? 0 : 3;
}

void MenuItem::SetState(int state, int flag) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(flag);
}

void MenuItem::SetHighlight(int on) {
  if (!m_enabled || m_separator) return;
  if (m_checkable) SetState(on ? (m_check ? 6 : 1) : (m_check ? 2 : 0), 0);
  else SetState(on ? 1 : 0, 0);
}

void MenuItem::SetControlRect(CRect rect) {
  if (rect.Size() != m_rect.Size()) m_cacheValid = 0;
  m_rect = rect;
}

void MenuItem::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  if (m_checkable) m_state = enabled ? (m_check ? 2 : 0) : (m_check ? 7 : 3);
  else m_state = enabled ? 0 : 3;
  UpdateControl(1);
}

int MenuItem::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || m_itemPressed || m_separator) return 0;
  const bool inside = m_rect.PtInRect(point);
  if (m_checkable) SetState(inside ? (m_check ? 6 : 1) : (m_check ? 2 : 0), 0);
  else SetState(inside ? 1 : 0, 0);
  return inside ? 1 : 0;
}

int MenuItem::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || m_separator || !m_rect.PtInRect(point)) return 1;
  m_itemPressed = 1;
  if (m_checkable) {
    SetState(m_check ? 6 : 1, 0);
    SendMessageW(CN_TOGGLE, static_cast<unsigned>(m_check), 1);
  } else {
    SetState(2, 0);
  }
  return 1;
}

int MenuItem::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || m_separator) return 1;
  const bool wasPressed = m_itemPressed != 0;
  m_itemPressed = 0;
  const int before = m_state;
  if (!m_rect.PtInRect(point)) {
    m_state = m_check ? 2 : 0;
  } else if (m_checkable) {
    if (wasPressed) m_check = m_groupName.empty() ? !m_check : 1;
    m_state = m_check ? 6 : 1;
  } else {
    m_state = 1;
  }
  if (m_state != before) {
    UpdateControl(0);
    if (!m_checkable && wasPressed && m_rect.PtInRect(point)) SendMessageW(CN_CLICK, 0, 0);
  }
  return 1;
}

void MenuItem::Render() {
  const int w = m_rect.Width();
  const int h = m_rect.Height();
  const int n = Columns();
  if (w <= 0 || h <= 0) return;
  const double scale = platform::GetUiScale();
  if (!m_columns.IsValid() || m_columns.Width() != w * n || m_columns.Height() != h || m_columns.Scale() != scale) {
    m_columns = Canvas(w * n, h, scale);
  } else {
    m_columns.Clear(0);
  }
  if (!m_columns.IsValid()) return;
  const TextFont font = GetDrawFont();
  TextFormat format;
  format.horizontal = TextAlign::Near;
  format.vertical = TextAlign::Center;
  for (int j = 0; j < n; ++j) {
    const int x = j * w;
    const bool lit = j == 1 || j == 6 || (j == 2 && !m_checkable);
    if (lit && !m_separator) {
      const CRect band(x + m_frameWidth, 0, x + w - m_frameWidth, h);
      if (m_hoverImage) {
        m_columns.DrawCanvas(m_hoverImage->GetFrame(0), band.left, band.top, band.Width(), band.Height(), 0, 0,
                             m_hoverImage->GetWidth(), m_hoverImage->GetHeight());
      } else {
        m_columns.FillRect(band, m_selectColour);
      }
    }
    if (m_separator) {
      if (m_image && m_imageHeight > 0) {
        const int top = (h - m_imageHeight) / 2;
        for (int px = x + m_frameWidth; px < x + w - m_frameWidth; px += std::max(1, m_sliceWidth)) {
          const int cw = std::min(m_sliceWidth, x + w - m_frameWidth - px);
          m_columns.DrawCanvas(m_image->GetFrame(0), px, top, cw, m_imageHeight, 0, 0, cw, m_imageHeight);
        }
      } else {
        m_columns.FillRect(CRect(x, 0, x + w, h), 0x80808080);
      }
      continue;
    }
    if (m_image && m_sliceWidth > 0) {
      const int slice = m_checkable ? j : (j < m_states ? j : 0);
      m_columns.DrawCanvas(m_image->GetFrame(0), x + (m_textLeft - m_sliceWidth) / 2, (h - m_imageHeight) / 2,
                           m_sliceWidth, m_imageHeight, slice * m_sliceWidth, 0, m_sliceWidth, m_imageHeight);
    }
    m_columns.DrawText(m_title, CRect(x + m_textLeft, 0, x + w, h), font, format,
                       j == 3 ? kDisabledTitleColour : kTitleColour);
  }
}

void MenuItem::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  if (!m_cacheValid || !m_columns.IsValid()) Render();
  m_cacheValid = 1;
  if (!m_columns.IsValid()) return;
  const int n = Columns();
  const int column = std::clamp(m_state, 0, n - 1);
  dc.DrawCanvas(m_columns, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), column * m_rect.Width(), 0,
                m_rect.Width(), m_rect.Height());
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"MenuItem",
                                                .atTopLevel = true,
                                                .inPanel = true,
                                                .takesTitle = true,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakeTitled<MenuItem>});
}  // namespace

void MenuItem::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = m_separator ? platform::AccessibleRole::Panel : platform::AccessibleRole::MenuItem;
  out.name = m_title;
  if (m_checkable) {
    out.states |= platform::accessible_state::kCheckable;
    if (m_check) out.states |= platform::accessible_state::kChecked;
  }
  if (!m_separator) out.actions = {"click"};
}

bool MenuItem::DoAccessibleAction(int item, int action) {
  if (item >= 0 || action != 0 || !m_enabled || m_separator) return false;
  const CPoint middle{(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2};
  OnControlLButtonDown(0, middle);
  OnControlLButtonUp(0, middle);
  return true;
}
