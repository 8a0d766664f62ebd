#include "toolkit/controls/RowListPanel.h"

#include <algorithm>

#include "platform/VirtualKeys.h"
#include "platform/UiScale.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"

RowListPanel::RowListPanel(MObject* parent, unsigned id, CRect rect, int visible, int itemHeight, bool reserveBar)
    : MPanel(parent, id, rect, visible), m_itemHeight(itemHeight), m_reserveBar(reserveBar) {
  m_vertical->SetVisible(0, 0);
}

int RowListPanel::SetCurSel(int index) {
  if (index < -1 || index >= RowCount()) return 0;
  ++m_selectionChanges;
  if (index != m_curSel) {
    m_curSel = index;
    Redraw();
    ControlAccessibility::SelectionChanged(this);
  }
  return 1;
}

RowScroll RowListPanel::GetScroll() const {
  return RowScroll::Compute(RowCount(), m_itemHeight, m_rect.Height(), m_vertical->GetPosition(),
                            m_vertical->GetRange());
}

TextFormat RowListPanel::RowTextFormat() {
  TextFormat format;
  format.horizontal = TextAlign::Near;
  format.vertical = TextAlign::Center;
  // A text too long for its row ends in "…", so that a cut name does not
  // pass for a whole one.
  format.ellipsis = true;
  return format;
}

int RowListPanel::ContentWidth() const {
  return m_rect.Width() - (m_reserveBar || m_vertical->IsVisible() ? m_barThickness : 0);
}

CRect RowListPanel::GetRowRect(int index) const {
  const RowScroll s = GetScroll();
  if (index < s.first || index > s.last) return {};
  const int top = m_rect.top + (index - s.first) * m_itemHeight - s.cacheY;
  return CRect(m_rect.left, top, m_rect.left + ContentWidth(), top + m_itemHeight);
}

int RowListPanel::RowAt(CPoint point) const {
  if (!m_rect.PtInRect(point) || point.x >= m_rect.left + ContentWidth()) return -1;
  const RowScroll s = GetScroll();
  for (int i = s.first; i <= s.last; ++i) {
    if (GetRowRect(i).PtInRect(point)) return i;
  }
  return -1;
}

int RowListPanel::OnFocusKey(unsigned vk, unsigned modifiers) {
  if (!m_enabled) return 0;
  const int key = static_cast<int>(vk);
  const int count = RowCount();
  const bool menu = (key == VirtualKey::Application && modifiers == 0) ||
                    (key == VirtualKey::F1 + 9 && modifiers == kKeyModifierShift);
  if (menu) {
    if (m_curSel < 0) return 1;
    ShowRow(m_curSel);
    SendMessageW(CN_RCLICK, static_cast<unsigned>(m_curSel), 0);
    return 1;
  }
  if (modifiers != 0 || count == 0) return 0;
  const int page = std::max(1, GetScroll().VisibleRows() - 1);
  int row = m_curSel;
  switch (key) {
    case VirtualKey::Up: row = m_curSel < 0 ? 0 : m_curSel - 1; break;
    case VirtualKey::Down: row = m_curSel + 1; break;
    case VirtualKey::Prior: row = m_curSel - page; break;
    case VirtualKey::Next: row = m_curSel + page; break;
    case VirtualKey::Home: row = 0; break;
    case VirtualKey::End: row = count - 1; break;
    case VirtualKey::Return:
      if (m_curSel >= 0) OnRowChosenByKey(m_curSel);
      return 1;
    default: return 0;
  }
  row = std::clamp(row, 0, count - 1);
  if (row == m_curSel) return 1;
  CloseEditor();
  m_curSel = row;
  m_hover = row;
  ShowRow(row);
  Redraw();
  ControlAccessibility::SelectionChanged(this);
  OnRowChosenByKey(row);
  return 1;
}

void RowListPanel::OnRowChosenByKey(int row) {
  SendMessageW(CN_PRESS, static_cast<unsigned>(row), 0);
  SendMessageW(CN_CLICK, static_cast<unsigned>(row), 0);
}

void RowListPanel::ShowRow(int row) {
  // Each step moves the rows one row; the loop ends at the list's ends.
  for (int guard = RowCount(); guard > 0; --guard) {
    const RowScroll s = GetScroll();
    const int top = m_rect.top + (row - s.first) * m_itemHeight - s.cacheY;
    int step = 0;
    if (row < s.first || top < m_rect.top) step = -1;
    else if (row > s.last || top + m_itemHeight > m_rect.bottom) step = 1;
    if (step == 0 || !ScrollByRows(step)) break;
  }
}

bool RowListPanel::ScrollByRows(int rows) {
  const long long overflow = static_cast<long long>(RowCount()) * m_itemHeight - m_rect.Height();
  const long long range = m_vertical->GetRange();
  if (overflow <= 0 || range <= 0) return false;
  // The bar's range is the rows' whole height, the rows move by `overflow`
  // over it: the position that puts the rows exactly `rows` rows on.
  const long long target =
      std::clamp<long long>(GetScroll().offset + static_cast<long long>(rows) * m_itemHeight, 0, overflow);
  return m_vertical->SetPosition(static_cast<int>((target * range + overflow - 1) / overflow));
}

void RowListPanel::UpdateBar(bool toEnd) {
  const int total = RowCount() * m_itemHeight;
  m_vertical->SetVisibleLength(m_rect.Height());
  m_vertical->SetRange(total);
  if (toEnd) m_vertical->SetPosition(total);
  m_vertical->SetVisible(total > m_rect.Height() ? 1 : 0, 0);
}

void RowListPanel::Redraw() {
  m_rowsValid = false;
  if (m_visible) UpdateControl(1);
}

void RowListPanel::ForgetSelection() {
  CloseEditor();
  m_hover = -1;
  m_curSel = -1;
  ++m_selectionChanges;
}

void RowListPanel::RowsCleared() {
  m_vertical->SetPosition(0);
  RowsChanged(false);
}

void RowListPanel::RowsChanged(bool toEnd) {
  ++m_selectionChanges;
  UpdateBar(toEnd);
  Redraw();
}

void RowListPanel::SetControlRect(CRect rect) {
  const int position = m_vertical->GetPosition();
  MPanel::SetControlRect(rect);
  UpdateBar(false);
  m_vertical->SetPosition(position);
  InvalidateRows();
}

int RowListPanel::OnMousePointChange(CPoint& point) {
  // Rows are hit-tested in window coordinates through their shown place.
  (void)point;
  return 0;
}

long RowListPanel::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if ((id == 1 || id == 2) && code == CN_POSITION) {
    CloseEditor();
    UpdateControl(1);
  }
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

int RowListPanel::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (RowCount() == 0 || !m_enabled) return 0;
  if (m_hover >= 0 && GetRowRect(m_hover).PtInRect(point)) return 1;
  const int row = RowAt(point);
  if (row != m_hover) {
    m_hover = row;
    Redraw();
  }
  return row >= 0 ? 1 : 0;
}

void RowListPanel::PaintRows(Canvas& picture, const RowScroll& s, int width) {
  (void)picture;
  (void)s;
  (void)width;
}

void RowListPanel::RenderRows(const RowScroll& s) {
  // The rows in view, drawn once into a picture the wheel and the bar then
  // only show from another place.
  const int width = ContentWidth();
  const int height = std::max(m_rect.Height(), s.VisibleRows() * m_itemHeight);
  if (width <= 0 || height <= 0) return;
  const double scale = platform::GetUiScale();
  if (!m_rowsImage.IsValid() || m_rowsImage.Width() != width || m_rowsImage.Height() != height ||
      m_rowsImage.Scale() != scale) {
    m_rowsImage = Canvas(width, height, scale);
  } else {
    m_rowsImage.Clear(0);
  }
  m_renderedFirst = s.first;
  m_renderedLast = s.last;
  m_rowsValid = true;
  if (RowCount() > 0 && m_rowsImage.IsValid()) PaintRows(m_rowsImage, s, width);
}

void RowListPanel::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  const RowScroll s = GetScroll();
  if (!m_rowsValid || s.first != m_renderedFirst || s.last != m_renderedLast ||
      (m_rowsImage.IsValid() && m_rowsImage.Width() != ContentWidth())) {
    RenderRows(s);
  }
  m_cacheValid = 1;
  if (RowCount() == 0 || !m_rowsImage.IsValid()) return;
  const int width = std::min(ContentWidth(), m_rowsImage.Width());
  const int height = std::min(m_rect.Height(), m_rowsImage.Height() - s.cacheY);
  if (width <= 0 || height <= 0) return;
  dc.PushClip(m_rect);
  dc.DrawCanvas(m_rowsImage, m_rect.left, m_rect.top, width, height, 0, s.cacheY, width, height);
  dc.PopClip();
}

void RowListPanel::DescribeAccessible(platform::AccessibleDescription& out) const {
  MControl::DescribeAccessible(out);
  out.role = platform::AccessibleRole::List;
  out.choosesChildren = true;
}

void RowListPanel::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  namespace state = platform::accessible_state;
  out.role = platform::AccessibleRole::ListItem;
  out.name = GetRowAccessibleName(index);
  out.states = state::kSelectable | state::kVisible;
  if (m_enabled && IsRowAccessibleEnabled(index)) out.states |= state::kEnabled;
  if (!GetRowRect(index).IsRectEmpty() && IsVisible() && IsParentVisible()) out.states |= state::kShowing;
  if (index == m_curSel) out.states |= state::kSelected;
  out.actions = {"click"};
}

CRect RowListPanel::GetAccessibleItemRect(int index) const {
  const CRect row = GetRowRect(index);
  return row.IsRectEmpty() ? CRect{m_rect.left, m_rect.top, m_rect.left, m_rect.top} : row;
}

bool RowListPanel::DoAccessibleAction(int item, int action) {
  if (item < 0 || item >= RowCount() || action != 0 || !m_enabled || !IsRowAccessibleEnabled(item)) return false;
  // What a click on the row does: it becomes the selection, in view, and
  // the parent hears of it.
  if (item != m_curSel) CloseEditor();
  m_curSel = item;
  m_hover = item;
  ShowRow(item);
  Redraw();
  ControlAccessibility::SelectionChanged(this);
  OnRowChosenByKey(item);
  return true;
}
