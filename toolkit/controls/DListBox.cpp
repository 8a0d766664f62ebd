#include "toolkit/controls/DListBox.h"

#include <algorithm>

#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

namespace {
constexpr int kWheelStep = 10;
constexpr int kEditFrameMargin = 6;
constexpr int kRenameLimit = 10;
}  // namespace

DListBox::DListBox(MObject* parent, unsigned id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible),
      m_hoverFill(Manager::GetSelectColor()),
      m_selectFill(Manager::GetSelectColor()) {
  m_textColour = 0xFFFFFFFF;
  m_vAlign = 0;
  m_vertical->SetVisible(0, 0);
}

DListBox::~DListBox() = default;

void DListBox::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  UpdateBar(false);
}

int DListBox::SetImage(const wchar_t* file, int states) {
  if (!file) return 0;
  std::unique_ptr<Image> image = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!image) return 0;
  m_rowIconCount = std::max(1, states);
  m_rowIconSlice = image->GetWidth() / m_rowIconCount;
  m_rowIconHeight = image->GetHeight();
  m_rowIcon = std::move(image);
  Redraw();
  return 1;
}

int DListBox::SetEditImage(const wchar_t* file, int count) {
  (void)count;
  if (!file) return 0;
  std::unique_ptr<Image> image = MRender::LoadImageFromFile(SkinFolder::SkinFile(file));
  if (!image) return 0;
  m_editFrameSlice = image->GetWidth() / 4;
  m_editFrameHeight = image->GetHeight();
  m_editFrame = std::move(image);
  Redraw();
  return 1;
}

RowScroll DListBox::GetScroll() const {
  return RowScroll::Compute(GetItemCount(), m_itemHeight, m_rect.Height(), m_vertical->GetPosition(),
                            m_vertical->GetRange());
}

int DListBox::ContentWidth() const {
  return m_rect.Width() - (m_vertical->IsVisible() ? m_barThickness : 0);
}

void DListBox::UpdateBar(bool toEnd) {
  const int total = GetItemCount() * m_itemHeight;
  m_vertical->SetVisibleLength(m_rect.Height());
  m_vertical->SetRange(total);
  if (toEnd) m_vertical->SetPosition(total);
  m_vertical->SetVisible(total > m_rect.Height() ? 1 : 0, 0);
}

void DListBox::Redraw() {
  m_rowsValid = false;
  if (m_visible) UpdateControl(1);
}

void DListBox::SetControlRect(CRect rect) {
  const int position = m_vertical->GetPosition();
  MPanel::SetControlRect(rect);
  UpdateBar(false);
  m_vertical->SetPosition(position);
  m_rowsValid = false;
}

int DListBox::OnMousePointChange(CPoint& point) {
  (void)point;
  return 0;
}

int DListBox::AddString(const CString& text, long data, int flag) { return InsertString(-1, text, flag, data); }

int DListBox::InsertString(int index, const CString& text, int flag, long data) {
  if (index < -1 || index > GetItemCount() - 1 + (m_rows.empty() ? 1 : 0)) return -1;
  auto row = std::make_unique<ListBoxItem>();
  row->text = text;
  row->flag = flag;
  row->data = data;
  if (index == -1 || m_rows.empty()) m_rows.push_back(std::move(row));
  else m_rows.insert(m_rows.begin() + index, std::move(row));
  UpdateBar(true);
  Redraw();
  return GetItemCount() - 1;
}

int DListBox::SetItemData(int index, long data) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_rows[static_cast<size_t>(index)]->data = data;
  return 1;
}

long DListBox::GetItemData(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return m_rows[static_cast<size_t>(index)]->data;
}

int DListBox::ModifyItemString(int index, const CString& text) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_rows[static_cast<size_t>(index)]->text = text;
  // The row picture still holds the old text.
  m_rowsValid = false;
  return 1;
}

CString DListBox::GetItemText(int index) const {
  if (index < 0 || index >= GetItemCount()) return {};
  return m_rows[static_cast<size_t>(index)]->text;
}

int DListBox::FindString(const CString& text) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_rows[static_cast<size_t>(i)]->text == text) return i;
  }
  return -1;
}

int DListBox::FindItemData(long data) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (m_rows[static_cast<size_t>(i)]->data == data) return i;
  }
  return -1;
}

int DListBox::SetCurSel(int index) {
  if (index < -1 || index >= GetItemCount()) return 0;
  if (index != m_curSel) {
    m_curSel = index;
    Redraw();
  }
  return 1;
}

int DListBox::SetCurData(long data) {
  const int index = FindItemData(data);
  if (index >= 0) SetCurSel(index);
  return index;
}

long DListBox::GetCurData() const { return GetItemData(m_curSel); }

int DListBox::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  if (m_editRow >= 0) HideEdit(1);
  m_hover = -1;
  m_curSel = -1;
  m_rows.erase(m_rows.begin() + index);
  UpdateBar(false);
  Redraw();
  return 1;
}

void DListBox::DeleteAllItems() {
  if (m_editRow >= 0) HideEdit(1);
  m_rows.clear();
  m_hover = -1;
  m_curSel = -1;
  m_vertical->SetPosition(0);
  UpdateBar(false);
  Redraw();
}

int DListBox::SwapItem(int a, int b) {
  if (a == b || a < 0 || b < 0 || a >= GetItemCount() || b >= GetItemCount()) return 0;
  std::swap(m_rows[static_cast<size_t>(a)], m_rows[static_cast<size_t>(b)]);
  m_rowsValid = false;
  return 1;
}

CRect DListBox::GetRowRect(int index) const {
  const RowScroll s = GetScroll();
  if (index < s.first || index > s.last) return {};
  const int top = m_rect.top + (index - s.first) * m_itemHeight - s.cacheY;
  return CRect(m_rect.left, top, m_rect.left + ContentWidth(), top + m_itemHeight);
}

CRect DListBox::GetEditRect(int index) const {
  CRect row = GetRowRect(index);
  if (row.IsRectEmpty()) return {};
  row.left += m_iconWidth + (m_imageList ? 50 : 0);
  row.right -= 10;
  const int s = m_fontSize, t = row.top, b = row.bottom;
  int top, height;
  if (s == 8) {
    top = t + (b - t - s - 4) / 2;
    height = s + 4;
  } else if (s == 14) {
    top = t - 1 + (b - t - s - 6) / 2;
    height = s + 6;
  } else if (s == 16) {
    top = t - 1 + (b - t - s - 8) / 2;
    height = s + 8;
  } else {
    top = t + (b - t - s - 6) / 2;
    height = s + 6;
  }
  return CRect(row.left, top, row.right, top + height);
}

int DListBox::RowAt(CPoint point) const {
  if (!m_rect.PtInRect(point) || point.x >= m_rect.left + ContentWidth()) return -1;
  const RowScroll s = GetScroll();
  for (int i = s.first; i <= s.last; ++i) {
    if (GetRowRect(i).PtInRect(point)) return i;
  }
  return -1;
}

void DListBox::RenderRows(const RowScroll& s) {
  const int width = ContentWidth();
  const int height = std::max(m_rect.Height(), s.VisibleRows() * m_itemHeight);
  if (width <= 0 || height <= 0) return;
  if (!m_rowsImage.IsValid() || m_rowsImage.Width() != width || m_rowsImage.Height() != height) {
    m_rowsImage = Canvas(width, height);
  } else {
    m_rowsImage.Clear(0);
  }
  m_renderedFirst = s.first;
  m_renderedLast = s.last;
  m_rowsValid = true;
  if (m_rows.empty() || !m_rowsImage.IsValid()) return;
  const TextFont font = GetDrawFont();
  TextFormat format;
  format.horizontal = TextAlign::Near;
  format.vertical = TextAlign::Center;
  for (int i = s.first; i <= s.last; ++i) {
    ListBoxItem& row = *m_rows[static_cast<size_t>(i)];
    const int top = (i - s.first) * m_itemHeight;
    row.rect = CRect(0, top, width, top + m_itemHeight);
    const bool renaming = i == m_editRow && m_renameEnabled;
    if (!renaming) {
      if (i == m_hover) m_rowsImage.FillRect(CRect(1, top, width - 1, top + m_itemHeight), m_hoverFill);
      else if (i == m_curSel) m_rowsImage.FillRect(CRect(1, top, width - 1, top + m_itemHeight), m_selectFill);
    }
    if (m_rowIcon && m_rowIconSlice > 0) {
      const int slice = i == m_curSel && m_rowIconCount > 1 ? 1 : 0;
      m_rowsImage.DrawCanvas(m_rowIcon->GetFrame(0), (m_iconWidth - m_rowIconSlice) / 2,
                             top + (m_itemHeight - m_rowIconHeight) / 2, m_rowIconSlice, m_rowIconHeight,
                             slice * m_rowIconSlice, 0, m_rowIconSlice, m_rowIconHeight);
    }
    if (renaming) {
      if (m_editFrame && m_editFrameSlice > 0) {
        MRender::DrawImageFrame(m_rowsImage, m_editFrame.get(),
                                CRect(m_iconWidth - 3, top, width - 6, top + m_itemHeight), m_editFrameSlice, 0,
                                m_editFrameSlice, m_editFrameHeight, kEditFrameMargin);
      }
      continue;
    }
    m_rowsImage.DrawText(row.text, CRect(m_iconWidth, top, width, top + m_itemHeight), font, format, m_textColour);
  }
}

void DListBox::DrawControl(Canvas& dc, CRect clip) {
  (void)clip;
  const RowScroll s = GetScroll();
  if (!m_rowsValid || s.first != m_renderedFirst || s.last != m_renderedLast ||
      (m_rowsImage.IsValid() && m_rowsImage.Width() != ContentWidth())) {
    RenderRows(s);
  }
  m_cacheValid = 1;
  if (m_rows.empty() || !m_rowsImage.IsValid()) return;
  const int width = std::min(ContentWidth(), m_rowsImage.Width());
  const int height = std::min(m_rect.Height(), m_rowsImage.Height() - s.cacheY);
  if (width <= 0 || height <= 0) return;
  dc.PushClip(m_rect);
  dc.DrawCanvas(m_rowsImage, m_rect.left, m_rect.top, width, height, 0, s.cacheY, width, height);
  dc.PopClip();
}

int DListBox::OnControlMouseMove(unsigned flags, CPoint point) {
  (void)flags;
  if (m_rows.empty() || !m_enabled) return 0;
  if (m_hover >= 0 && GetRowRect(m_hover).PtInRect(point)) return 1;
  const int row = RowAt(point);
  if (row != m_hover) {
    m_hover = row;
    Redraw();
  }
  return row >= 0 ? 1 : 0;
}

int DListBox::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 1;
  if (!m_rect.PtInRect(point)) return 0;
  const int row = RowAt(point);
  m_hover = row;
  if (row >= 0) {
    m_curSel = row;
    SendMessageW(CN_PRESS, static_cast<unsigned>(row), 0);
    if (m_editRow >= 0 && m_editRow != row) HideEdit(0);
  }
  Redraw();
  return 1;
}

int DListBox::OnControlLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  const int row = RowAt(point);
  if (row < 0 || row != m_hover) return 0;
  m_curSel = row;
  SendMessageW(CN_CLICK, static_cast<unsigned>(row), 0);
  return 1;
}

int DListBox::OnControlLButtonDblClk(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  return 1;
}

int DListBox::OnControlRButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 0;
  const int before = m_curSel;
  const int row = RowAt(point);
  m_hover = row;
  m_curSel = row;
  if (m_rect.PtInRect(point)) SendMessageW(CN_RCLICK, static_cast<unsigned>(row), 0);
  if (m_curSel != before) Redraw();
  return 1;
}

int DListBox::OnControlScroll(int kind, unsigned down, CPoint point) {
  (void)kind;
  (void)point;
  if (GetItemCount() * m_itemHeight <= m_rect.Height()) return 0;
  const bool moved = m_vertical->SetPosition(m_vertical->GetPosition() + (down == 1 ? kWheelStep : -kWheelStep));
  if (moved) {
    if (m_editRow >= 0) HideEdit(1);
    m_hover = -1;
    Redraw();
  }
  return 1;
}

long DListBox::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if ((id == 1 || id == 2) && code == CN_POSITION) {
    if (m_editRow >= 0) HideEdit(1);
    UpdateControl(1);
  }
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

int DListBox::SetControlFocus(int focus) {
  if (!focus && m_editRow >= 0) {
    HideEdit(1);
    Redraw();
  }
  MPanel::SetControlFocus(focus);
  return 1;
}

void DListBox::ShowEdit() {
  if (!m_renameEnabled || !m_enabled || m_curSel < 0) return;
  if (!m_manager || !m_manager->GetPaintWnd()) return;
  m_editRow = m_curSel;
  if (!m_editor) {
    m_editor = std::make_unique<InPlaceEdit>(m_manager->GetPaintWnd());
    m_editor->SetLimitText(kRenameLimit);
    m_editor->SetFont(GetDrawFont());
    m_editor->SetColors(m_textColour, ArgbFromColorRef(m_editBack));
    // Every way out of the editor commits what it holds (Escape has put the
    // old text back by then, so nothing changes).
    m_editor->SetOnEnd([this](InPlaceEdit::EndReason) { HideEdit(1); });
  }
  if (!m_editor->Open(GetEditRect(m_editRow), m_rows[static_cast<size_t>(m_editRow)]->text)) {
    m_editRow = -1;
    return;
  }
  m_focused = 1;
  Redraw();
}

void DListBox::HideEdit(int force) {
  if (!m_renameEnabled || (m_editRow == m_curSel && !force)) return;
  m_focused = 0;
  const int row = m_editRow;
  m_editRow = -1;
  if (!m_editor || row < 0 || row >= GetItemCount()) return;
  const std::wstring text = m_editor->GetText();
  m_editor->Close();
  ListBoxItem& item = *m_rows[static_cast<size_t>(row)];
  if (text != item.text) {
    item.text = text;
    SendMessageW(CN_EDITEND, 0, row);
  }
  Redraw();
}
