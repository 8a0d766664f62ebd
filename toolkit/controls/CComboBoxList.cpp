#include "toolkit/controls/CComboBoxList.h"

#include <algorithm>

#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Manager.h"

namespace {
// Rows one wheel notch scrolls.
constexpr int kWheelRows = 2;
constexpr int kBarFromEntries = 6;
}  // namespace

CComboBoxList::CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible),
      m_hoverFill(Manager::GetSelectColor()),
      m_selectFill(Manager::GetSelectColor()) {
  m_enabled = enabled;
  m_vertical->SetVisible(0, 0);
}

int CComboBoxList::AddItem(const CString& text, long data, const CString& image, ARGB colour) {
  auto item = std::make_unique<ComboItem>();
  item->text = text;
  item->data = data;
  item->image = image;
  item->colour = colour;
  m_items.push_back(std::move(item));
  UpdateBar();
  m_rowsValid = false;
  return GetItemCount() - 1;
}

int CComboBoxList::SetTextColor(ARGB colour) {
  m_normalText = colour;
  m_rowsValid = false;
  return 1;
}

void CComboBoxList::UpdateBar() {
  const int total = GetItemCount() * m_itemHeight;
  m_vertical->SetVisibleLength(m_rect.Height());
  if (GetItemCount() >= kBarFromEntries) {
    m_vertical->SetRange(total);
    m_vertical->SetVisible(total > m_rect.Height() ? 1 : 0, 0);
  }
}

void CComboBoxList::Redraw() {
  m_rowsValid = false;
  if (m_visible) UpdateControl(1);
}

void CComboBoxList::SetControlRect(CRect rect) {
  const int position = m_vertical->GetPosition();
  MPanel::SetControlRect(rect);
  UpdateBar();
  m_vertical->SetPosition(position);
  m_rowsValid = false;
}

int CComboBoxList::OnMousePointChange(CPoint& point) {
  (void)point;
  return 0;
}

int CComboBoxList::ContentWidth() const {
  return m_rect.Width() - (m_vertical->IsVisible() ? m_barThickness : 0);
}

RowScroll CComboBoxList::GetScroll() const {
  return RowScroll::Compute(GetItemCount(), m_itemHeight, m_rect.Height(), m_vertical->GetPosition(),
                            m_vertical->GetRange());
}

CRect CComboBoxList::GetRowRect(int index) const {
  const RowScroll s = GetScroll();
  if (index < s.first || index > s.last) return {};
  const int top = m_rect.top + (index - s.first) * m_itemHeight - s.cacheY;
  return CRect(m_rect.left, top, m_rect.left + ContentWidth(), top + m_itemHeight);
}

int CComboBoxList::RowAt(CPoint point) const {
  if (!m_rect.PtInRect(point)) return -1;
  const RowScroll s = GetScroll();
  for (int i = s.first; i <= s.last; ++i) {
    if (GetRowRect(i).PtInRect(point)) return i;
  }
  return -1;
}

int CComboBoxList::SetCurSel(int index) {
  if (index < -1 || index >= GetItemCount()) return 0;
  if (index != m_curSel) {
    m_curSel = index;
    Redraw();
  }
  return 1;
}

void CComboBoxList::MoveSelection(int delta) {
  if (m_items.empty()) return;
  const int target = m_curSel < 0 ? (delta > 0 ? 0 : GetItemCount() - 1)
                                  : std::clamp(m_curSel + delta, 0, GetItemCount() - 1);
  m_curSel = target;
  m_hover = -1;
  // Scroll just enough to show the row.
  const int total = GetItemCount() * m_itemHeight;
  const int overflow = total - m_rect.Height();
  const int range = m_vertical->GetRange();
  if (overflow > 0 && range > 0) {
    const RowScroll s = GetScroll();
    int offset = s.offset;
    const int top = target * m_itemHeight;
    if (top < offset) offset = top;
    if (top + m_itemHeight > offset + m_rect.Height()) offset = top + m_itemHeight - m_rect.Height();
    if (offset != s.offset) {
      // The smallest position whose offset reaches the wanted one.
      const long long position = (static_cast<long long>(offset) * range + overflow - 1) / overflow;
      m_vertical->SetPosition(static_cast<int>(position));
      m_vertical->UpdateControl(1);
    }
  }
  Redraw();
}

bool CComboBoxList::ChooseSelection() {
  if (m_curSel < 0) return false;
  SendMessageW(CN_CLICK, static_cast<unsigned>(m_curSel), kChosen);
  return true;
}

void CComboBoxList::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  const RowScroll s = GetScroll();
  const int width = ContentWidth();
  if (!m_rowsValid || s.first != m_renderedFirst || s.last != m_renderedLast ||
      (m_rowsImage.IsValid() && m_rowsImage.Width() != width)) {
    const int height = std::max(m_rect.Height(), s.VisibleRows() * m_itemHeight);
    if (width > 0 && height > 0) {
      if (!m_rowsImage.IsValid() || m_rowsImage.Width() != width || m_rowsImage.Height() != height) {
        m_rowsImage = Canvas(width, height);
      } else {
        m_rowsImage.Clear(0);
      }
    }
    m_renderedFirst = s.first;
    m_renderedLast = s.last;
    m_rowsValid = true;
    if (m_rowsImage.IsValid()) {
      const TextFont font = GetDrawFont();
      TextFormat format;
      format.horizontal = TextAlign::Near;
      format.vertical = TextAlign::Center;
      for (int i = s.first; i <= s.last && !m_items.empty(); ++i) {
        ComboItem& item = *m_items[static_cast<size_t>(i)];
        const int k = i - s.first;
        item.rect = GetRowRect(i);
        const bool lit = i == m_curSel || i == m_hover;
        if (i == m_curSel) {
          m_rowsImage.FillRect(CRect(2, k * m_itemHeight, width - 2, (k + 1) * m_itemHeight), m_selectFill);
        } else if (i == m_hover) {
          m_rowsImage.FillRect(CRect(2, k * m_itemHeight, width - 2, (k + 1) * m_itemHeight), m_hoverFill);
        }
        m_rowsImage.DrawText(item.text, CRect(6, k * m_itemHeight, width, (k + 1) * m_itemHeight), font, format,
                             lit ? m_highlightText : m_normalText);
      }
    }
  }
  m_cacheValid = 1;
  if (m_items.empty() || !m_rowsImage.IsValid()) return;
  const int w = std::min(width, m_rowsImage.Width());
  const int h = std::min(m_rect.Height(), m_rowsImage.Height() - s.cacheY);
  if (w <= 0 || h <= 0) return;
  dc.PushClip(m_rect);
  dc.DrawCanvas(m_rowsImage, m_rect.left, m_rect.top, w, h, 0, s.cacheY, w, h);
  dc.PopClip();
}

int CComboBoxList::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (m_items.empty() || !m_enabled) return 0;
  if (m_hover >= 0 && GetRowRect(m_hover).PtInRect(point)) return 1;
  const int row = RowAt(point);
  if (row != m_hover) {
    m_hover = row;
    Redraw();
  }
  return row >= 0 ? 1 : 0;
}

int CComboBoxList::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (m_items.empty()) return 1;
  const int row = RowAt(point);
  m_hover = row;
  if (row >= 0 && row != m_curSel) {
    m_curSel = row;
    Redraw();
  }
  return 1;
}

int CComboBoxList::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (RowAt(point) < 0) return 1;
  ChooseSelection();
  return 1;
}

int CComboBoxList::OnControlScroll(int kind, unsigned down, CPoint point) {
  (void)kind;
  (void)point;
  if (GetItemCount() * m_itemHeight <= m_rect.Height()) return 0;
  // Two rows of pixels, in bar positions (the bar's range is the height of
  // all rows while only the part below the view scrolls).
  const int overflow = GetItemCount() * m_itemHeight - m_rect.Height();
  const int range = std::max(1, m_vertical->GetRange());
  const int step = static_cast<int>((static_cast<long long>(kWheelRows) * m_itemHeight * range + overflow - 1) / overflow);
  if (m_vertical->SetPosition(m_vertical->GetPosition() + (down == 1 ? step : -step))) {
    m_hover = -1;
    m_vertical->UpdateControl(1);
    Redraw();
  }
  return 1;
}
