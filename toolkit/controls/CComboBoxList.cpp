#include "toolkit/controls/CComboBoxList.h"

#include <algorithm>

#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Manager.h"

namespace {
// Rows one wheel notch scrolls: fewer than in the other lists, as the
// drop-down shows only five.
constexpr int kDropDownWheelRows = 2;
constexpr int kBarFromEntries = 6;
}  // namespace

CComboBoxList::CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible, int enabled)
    : RowListPanel(parent, id, rect, visible, 30, false),
      m_hoverFill(Manager::GetSelectColor()),
      m_selectFill(Manager::GetSelectColor()) {
  m_enabled = enabled;
}

int CComboBoxList::AddItem(const CString& text, long data, const CString& image, ARGB colour) {
  auto item = std::make_unique<ComboItem>();
  item->text = text;
  item->data = data;
  item->image = image;
  item->colour = colour;
  m_items.push_back(std::move(item));
  UpdateBar(false);
  m_rowsValid = false;
  return GetItemCount() - 1;
}

int CComboBoxList::SetTextColor(ARGB colour) {
  m_normalText = colour;
  m_rowsValid = false;
  return 1;
}

void CComboBoxList::UpdateBar(bool toEnd) {
  (void)toEnd;
  const int total = GetItemCount() * m_itemHeight;
  m_vertical->SetVisibleLength(m_rect.Height());
  if (GetItemCount() >= kBarFromEntries) {
    m_vertical->SetRange(total);
    m_vertical->SetVisible(total > m_rect.Height() ? 1 : 0, 0);
  }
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

void CComboBoxList::PaintRows(Canvas& picture, const RowScroll& s, int width) {
  const TextFont font = GetDrawFont();
  const TextFormat format = RowTextFormat();
  for (int i = s.first; i <= s.last; ++i) {
    ComboItem& item = *m_items[static_cast<size_t>(i)];
    const int k = i - s.first;
    item.rect = GetRowRect(i);
    const bool lit = i == m_curSel || i == m_hover;
    if (i == m_curSel) {
      picture.FillRect(CRect(2, k * m_itemHeight, width - 2, (k + 1) * m_itemHeight), m_selectFill);
    } else if (i == m_hover) {
      picture.FillRect(CRect(2, k * m_itemHeight, width - 2, (k + 1) * m_itemHeight), m_hoverFill);
    }
    picture.DrawText(item.text, CRect(6, k * m_itemHeight, width, (k + 1) * m_itemHeight), font, format,
                     lit ? m_highlightText : m_normalText);
  }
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
  if (!Overflows()) return 0;
  // Those rows of pixels, in bar positions (the bar's range is the height of
  // all rows while only the part below the view scrolls).
  const int overflow = GetItemCount() * m_itemHeight - m_rect.Height();
  const int range = std::max(1, m_vertical->GetRange());
  const int step = static_cast<int>((static_cast<long long>(kDropDownWheelRows) * m_itemHeight * range + overflow - 1) / overflow);
  if (m_vertical->SetPosition(m_vertical->GetPosition() + (down == 1 ? step : -step))) {
    m_hover = -1;
    m_vertical->UpdateControl(1);
    Redraw();
  }
  return 1;
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CComboBoxList",
                                                .atTopLevel = true,
                                                .inPanel = false,
                                                .takesTitle = false,
                                                .takesEnabled = true,
                                                .make = ControlFactory::MakePlain<CComboBoxList>});
}  // namespace
