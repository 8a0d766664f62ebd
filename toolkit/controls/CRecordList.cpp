#include "toolkit/controls/CRecordList.h"

#include <algorithm>
#include <cwchar>

#include "platform/UiScale.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"

namespace {

// Column extents from the list's left edge.
constexpr int kTextLeft = 0, kTextRight = 160;
constexpr int kKindLeft = 180, kKindRight = 280;
constexpr int kDelayLeft = 300, kDelayRight = 420;
// Bar positions one wheel notch moves.
// An emptied delay counts as this.
constexpr wchar_t kDefaultDelay[] = L"10";
// Characters the delay editor takes.
constexpr int kDelayLimit = 5;

// The value of the text's leading digits (0 without any).
int LeadingNumber(const std::wstring& text) {
  long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    value = std::min<long long>(value * 10 + (c - L'0'), 1 << 30);
  }
  return static_cast<int>(value);
}

}  // namespace

CRecordList::CRecordList(MObject* parent, unsigned id, CRect rect, int visible)
    : EditableRowList(parent, id, rect, visible, 41, true),
      m_hoverFrame(Manager::GetSelectColor()),
      m_selectFrame(Manager::GetSelectColor()) {
  m_hAlign = 1;
}

void CRecordList::OnRowChosenByKey(int row) {
  // A press is all a click on a row tells.
  SendMessageW(CN_PRESS, static_cast<unsigned>(row), 0);
}

CRecordList::~CRecordList() = default;

void CRecordList::InvalidateRows() {
  for (Row& row : m_rows) row.valid = false;
}

void CRecordList::SetKindTexts(const CString& keyDown, const CString& keyUp) {
  if (keyDown == m_keyDownText && keyUp == m_keyUpText) return;
  m_keyDownText = keyDown;
  m_keyUpText = keyUp;
  InvalidateRows();
  Redraw();
}

const CString& CRecordList::KindText(int type) const {
  static const CString none;
  if (type == kKeyDown) return m_keyDownText;
  if (type == kKeyUp) return m_keyUpText;
  return none;
}

void CRecordList::SetControlEnabled(int enabled) {
  MPanel::SetControlEnabled(enabled);
  if (!enabled) HideEdit(1);
}

int CRecordList::AddString(const CString& text, int type, int code, int delay) {
  Row row;
  row.item = std::make_unique<RecordItem>();
  row.item->text = text;
  row.item->type = type;
  row.item->code = code;
  row.item->delay = delay;
  m_rows.push_back(std::move(row));
  RowsChanged(true);
  return GetItemCount() - 1;
}

bool CRecordList::UpdateDelayTime(int delay) {
  if (m_rows.empty()) return false;
  m_rows.back().item->delay = delay;
  m_rows.back().valid = false;
  Redraw();
  return true;
}

int CRecordList::DeleteItem(int index) { return DeleteRow(m_rows, index); }

void CRecordList::DeleteAllItems() { DeleteAllRows(m_rows); }

int CRecordList::SwapItem(int a, int b) { return SwapRows(m_rows, a, b); }

std::vector<RecordItem*> CRecordList::GetRecordItems() const {
  std::vector<RecordItem*> items;
  items.reserve(m_rows.size());
  for (const Row& row : m_rows) items.push_back(row.item.get());
  return items;
}

void CRecordList::SetShownDelays(const std::vector<int>& delays) {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const int shown = i < delays.size() ? delays[i] : -1;
    if (m_rows[i].item->shownDelay == shown) continue;
    m_rows[i].item->shownDelay = shown;
    m_rows[i].valid = false;
  }
  Redraw();
}

CRect CRecordList::GetDelayEditRect(int index) const {
  const CRect row = GetRowRect(index);
  if (row.IsRectEmpty()) return {};
  const int top = row.top + (m_itemHeight - m_fontSize) / 2 - 3;
  return CRect(m_rect.left + kDelayLeft, top, m_rect.left + kDelayRight, top + m_fontSize + 3);
}

const Canvas& CRecordList::RowImage(Row& row, int index) {
  const int width = ContentWidth();
  const int lit = index == m_curSel ? 2 : index == m_hover ? 1 : 0;
  const double scale = platform::GetUiScale();
  if (row.valid && row.lit == lit && row.image.IsValid() && row.image.Width() == width &&
      row.image.Height() == m_itemHeight && row.image.Scale() == scale) {
    return row.image;
  }
  if (!row.image.IsValid() || row.image.Width() != width || row.image.Height() != m_itemHeight ||
      row.image.Scale() != scale) {
    row.image = Canvas(width, m_itemHeight, scale);
  } else {
    row.image.Clear(0);
  }
  row.valid = true;
  row.lit = lit;
  if (!row.image.IsValid()) return row.image;
  if (lit) {
    // A one-pixel frame around (0, 0, width - 2, row height - 1).
    const ARGB c = lit == 2 ? m_selectFrame : m_hoverFrame;
    const int w = width - 2, h = m_itemHeight - 1;
    row.image.FillRect(CRect(0, 0, w, 1), c);
    row.image.FillRect(CRect(0, h - 1, w, h), c);
    row.image.FillRect(CRect(0, 0, 1, h), c);
    row.image.FillRect(CRect(w - 1, 0, w, h), c);
  }
  const TextFont font = GetDrawFont();
  TextFormat centred;
  centred.horizontal = TextAlign::Center;
  centred.vertical = TextAlign::Center;
  centred.singleLine = true;
  const ARGB colour = lit ? m_highlightText : m_textColour;
  const RecordItem& item = *row.item;
  const int h = m_itemHeight;
  row.image.DrawText(item.text, CRect(kTextLeft, 0, kTextRight, h), font, centred, colour);
  row.image.DrawText(KindText(item.type), CRect(kKindLeft, 0, kKindRight, h), font, centred, colour);
  const int delay = item.shownDelay >= 0 ? item.shownDelay : item.delay;
  row.image.DrawText(std::to_wstring(delay), CRect(kDelayLeft, 0, kDelayRight, h), font, centred, colour);
  return row.image;
}

void CRecordList::DrawControl(Canvas& dc, CRect clip) {
  m_cacheValid = 1;
  if (m_rows.empty()) return;
  const RowScroll s = GetScroll();
  const int width = ContentWidth();
  CRect shown(m_rect.left, m_rect.top, m_rect.left + width, m_rect.bottom);
  if (!shown.IntersectRect(shown, clip)) return;
  dc.PushClip(shown);
  // The rows lie over whatever is under the list (already in dc).
  for (int i = s.first; i <= s.last; ++i) {
    Row& row = m_rows[static_cast<size_t>(i)];
    const int y = (i - s.first) * m_itemHeight;
    row.item->rect = CRect(0, y, width, y + m_itemHeight);
    const int top = m_rect.top + y - s.cacheY;
    if (top >= shown.bottom || top + m_itemHeight <= shown.top) continue;
    const Canvas& image = RowImage(row, i);
    if (image.IsValid()) dc.DrawCanvas(image, m_rect.left, top, width, m_itemHeight, 0, 0, width, m_itemHeight);
  }
  dc.PopClip();
}

int CRecordList::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 1;
  if (!m_rect.PtInRect(point)) return 0;
  const int before = m_curSel;
  m_hover = RowAt(point);
  m_curSel = m_hover;
  if (m_curSel >= 0 && point.x >= m_rect.left + kDelayLeft && point.x < m_rect.left + kDelayRight) {
    if (m_editRow >= 0 && m_editRow != m_curSel) HideEdit(0);
    ShowEdit();
  } else if (m_editRow >= 0) {
    HideEdit(0);
  }
  SendMessageW(CN_PRESS, static_cast<unsigned>(m_curSel), 0);
  if (m_curSel != before) Redraw();
  return 1;
}

int CRecordList::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  return 0;
}

int CRecordList::OnControlLButtonDblClk(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  return 0;
}

int CRecordList::OnControlRButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const int before = m_curSel;
  const int row = RowAt(point);
  m_hover = row;
  m_curSel = row;
  if (row >= 0) SendMessageW(CN_RCLICK, static_cast<unsigned>(row), 0);
  if (m_curSel != before) Redraw();
  return 1;
}

int CRecordList::SetControlFocus(int focus) {
  if (!m_enabled) return 0;
  return EditableRowList::SetControlFocus(focus);
}

void CRecordList::ShowEdit() {
  if (!m_editEnabled || !m_enabled || m_curSel < 0 || m_hover < 0) return;
  const std::wstring text = std::to_wstring(m_rows[static_cast<size_t>(m_hover)].item->delay);
  OpenEditor(m_curSel, GetDelayEditRect(m_curSel), text, kDelayLimit);
}

void CRecordList::HideEdit(int force) {
  if (m_editRow == m_curSel && !force) return;
  int row = -1;
  std::wstring text;
  if (!TakeEditText(row, text)) return;
  if (text.empty()) text = kDefaultDelay;
  const int delay = LeadingNumber(text);
  RecordItem& item = *m_rows[static_cast<size_t>(row)].item;
  if (delay == item.delay) return;
  item.delay = delay;
  m_rows[static_cast<size_t>(row)].valid = false;
  SendMessageW(CN_EDITEND, 0, row);
  Redraw();
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"CRecordList",
                                                .atTopLevel = false,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = false,
                                                .make = ControlFactory::MakeVisibleOnly<CRecordList>});
}  // namespace

std::wstring CRecordList::GetRowAccessibleName(int row) const {
  if (row < 0 || row >= GetItemCount()) return {};
  // The three columns as a sighted user reads them.
  const RecordItem& item = *m_rows[static_cast<size_t>(row)].item;
  std::wstring name = item.text;
  const CString& kind = KindText(item.type);
  if (!kind.empty()) name += L", " + kind;
  name += L", " + std::to_wstring(item.shownDelay >= 0 ? item.shownDelay : item.delay);
  return name;
}
