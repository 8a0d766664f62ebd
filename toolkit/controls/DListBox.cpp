#include "toolkit/controls/DListBox.h"

#include <algorithm>

#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/PaintManager.h"
#include "toolkit/core/SkinFolder.h"

namespace {
constexpr int kEditFrameMargin = 6;
}  // namespace

DListBox::DListBox(MObject* parent, unsigned id, CRect rect, int visible)
    : EditableRowList(parent, id, rect, visible, 32, false),
      m_hoverFill(Manager::GetSelectColor()),
      m_selectFill(Manager::GetSelectColor()) {
  m_vAlign = 0;
}

DListBox::~DListBox() = default;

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

int DListBox::AddString(const CString& text, long data, int flag) { return InsertString(-1, text, flag, data); }

int DListBox::InsertString(int index, const CString& text, int flag, long data) {
  if (index < -1 || index > GetItemCount() - 1 + (m_rows.empty() ? 1 : 0)) return -1;
  auto row = std::make_unique<ListBoxItem>();
  row->text = text;
  row->flag = flag;
  row->data = data;
  if (index == -1 || m_rows.empty()) m_rows.push_back(std::move(row));
  else m_rows.insert(m_rows.begin() + index, std::move(row));
  RowsChanged(true);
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

int DListBox::SetCurData(long data) {
  const int index = FindItemData(data);
  if (index >= 0) SetCurSel(index);
  return index;
}

long DListBox::GetCurData() const { return GetItemData(m_curSel); }

int DListBox::DeleteItem(int index) { return DeleteRow(m_rows, index); }

void DListBox::DeleteAllItems() { DeleteAllRows(m_rows); }

int DListBox::SwapItem(int a, int b) { return SwapRows(m_rows, a, b); }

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

void DListBox::PaintRows(Canvas& picture, const RowScroll& s, int width) {
  const TextFont font = GetDrawFont();
  const TextFormat format = RowTextFormat();
  for (int i = s.first; i <= s.last; ++i) {
    ListBoxItem& row = *m_rows[static_cast<size_t>(i)];
    const int top = (i - s.first) * m_itemHeight;
    row.rect = CRect(0, top, width, top + m_itemHeight);
    const bool renaming = i == m_editRow && m_renameEnabled;
    if (!renaming && !row.disabled) {
      if (i == m_hover) picture.FillRect(CRect(1, top, width - 1, top + m_itemHeight), m_hoverFill);
      else if (i == m_curSel) picture.FillRect(CRect(1, top, width - 1, top + m_itemHeight), m_selectFill);
    }
    if (m_rowIcon && m_rowIconSlice > 0) {
      const int slice = i == m_curSel && m_rowIconCount > 1 ? 1 : 0;
      picture.DrawCanvas(m_rowIcon->GetFrame(0), (m_iconWidth - m_rowIconSlice) / 2,
                             top + (m_itemHeight - m_rowIconHeight) / 2, m_rowIconSlice, m_rowIconHeight,
                             slice * m_rowIconSlice, 0, m_rowIconSlice, m_rowIconHeight);
    }
    if (renaming) {
      if (m_editFrame && m_editFrameSlice > 0) {
        MRender::DrawImageFrame(picture, m_editFrame.get(),
                                CRect(m_iconWidth - 3, top, width - 6, top + m_itemHeight), m_editFrameSlice, 0,
                                m_editFrameSlice, m_editFrameHeight, kEditFrameMargin);
      }
      continue;
    }
    // A disabled row keeps its text, at half strength.
    const ARGB colour = row.disabled ? (((m_textColour >> 25) & 0x7F) << 24) | (m_textColour & 0xFFFFFF) : m_textColour;
    picture.DrawText(row.text, CRect(m_iconWidth, top, width, top + m_itemHeight), font, format, colour);
  }
}

bool DListBox::IsTextCut(const CString& text) {
  // The room PaintRows gives the text: from the icon column to the right
  // edge of the rows.
  const int room = ContentWidth() - m_iconWidth;
  if (text.empty() || room <= 0) return false;
  TextFormat format = RowTextFormat();
  format.ellipsis = false;
  return Canvas::MeasureText(text, GetDrawFont(), format).logicalWidth > room;
}

int DListBox::SetItemDisabled(int index, bool disabled, const CString& tip) {
  if (index < 0 || index >= GetItemCount()) return 0;
  ListBoxItem& row = *m_rows[static_cast<size_t>(index)];
  row.disabled = disabled;
  row.tip = tip;
  Redraw();
  return 1;
}

bool DListBox::IsItemDisabled(int index) const {
  return index >= 0 && index < GetItemCount() && m_rows[static_cast<size_t>(index)]->disabled;
}

int DListBox::OnControlMouseMove(unsigned flags, CPoint point) {
  const int result = RowListPanel::OnControlMouseMove(flags, point);
  const int row = m_enabled ? RowAt(point) : -1;
  // A disabled row says why; a row whose text ends in an ellipsis shows
  // the whole text (a long name is still the user's to read).
  int tipRow = -1;
  if (row >= 0) {
    const ListBoxItem& item = *m_rows[static_cast<size_t>(row)];
    if (item.disabled ? !item.tip.empty() : row != m_editRow && IsTextCut(item.text)) tipRow = row;
  }
  if (tipRow == m_tipRow || !m_manager) return result;
  m_tipRow = tipRow;
  if (tipRow >= 0) {
    const ListBoxItem& item = *m_rows[static_cast<size_t>(tipRow)];
    m_manager->SetTooltip((item.disabled ? item.tip : item.text).c_str(), GetRowRect(tipRow));
    m_manager->SetTooltipCtrlID(m_id);
  } else if (m_manager->GetTooltipCtrlID() == m_id) {
    m_manager->ClearTooltip();
  }
  return result;
}

int DListBox::OnControlLButtonDown(unsigned flags, CPoint point) {
  (void)flags;
  if (!m_enabled) return 1;
  if (!m_rect.PtInRect(point)) return 0;
  const int row = RowAt(point);
  // A press on a disabled row chooses nothing.
  if (IsItemDisabled(row)) return 1;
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
  if (row < 0 || row != m_hover || IsItemDisabled(row)) return 0;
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
  // The row's menu is about that row, so it shows marked while the menu is
  // open (the handler runs it); a menu chooses nothing by itself, so the
  // selection is the one before afterwards, unless the handler chose one
  // or changed the rows (then the row before may be another one).
  const unsigned changes = m_selectionChanges;
  m_curSel = row;
  if (row != before) Redraw();
  if (m_rect.PtInRect(point)) SendMessageW(CN_RCLICK, static_cast<unsigned>(row), 0);
  if (row != before && m_selectionChanges == changes) {
    m_curSel = before;
    Redraw();
  }
  return 1;
}

void DListBox::SetRenameLimit(int characters, const CString& hint) {
  m_renameLimit = std::max(0, characters);
  m_limitHint = hint;
  // Setting a limit cuts the text at once; an open rename keeps its text
  // unless the limit really changes.
  if (m_editor && m_editor->GetEditText().GetLimit() != m_renameLimit) m_editor->SetLimitText(m_renameLimit);
}

void DListBox::ShowLimitHint(bool show) {
  if (show == m_limitHintShown || !m_manager) return;
  if (!show) {
    m_limitHintShown = false;
    m_manager->ShowAirBladder(0, static_cast<int>(m_id));
    return;
  }
  if (m_limitHint.empty() || !m_editor || !m_manager->GetPaintWnd()) return;
  // Under the editor's left end, where the eye is while typing.
  const CRect edit = m_editor->GetRect();
  const platform::Point at = m_manager->GetPaintWnd()->ClientToScreen({edit.left + 12, edit.bottom + 2});
  if (!m_manager->SetAirBladderMsg(m_limitHint.c_str(), CPoint(at.x, at.y), AIRBLADDER_LEFT, AIRBLADDER_MODE_DEFAULT)) {
    return;
  }
  m_manager->ShowAirBladder(1, static_cast<int>(m_id));
  m_limitHintShown = true;
}

void DListBox::ShowEdit() {
  if (!m_renameEnabled || !m_enabled || m_curSel < 0) return;
  const int row = m_curSel;
  const bool opened = OpenEditor(row, GetEditRect(row), m_rows[static_cast<size_t>(row)]->text, m_renameLimit,
                                 [this](InPlaceEdit& editor) {
                                   editor.SetColors(m_textColour, ArgbFromColorRef(m_editBack));
                                   // The hint stays while the text is full and goes once there is room.
                                   editor.SetOnLimit([this] { ShowLimitHint(true); });
                                   editor.SetOnChange([this] {
                                     if (m_limitHintShown &&
                                         static_cast<int>(m_editor->GetText().size()) < m_renameLimit) {
                                       ShowLimitHint(false);
                                     }
                                   });
                                 });
  if (!opened) return;
  // A rename is most often a new name: typing replaces the old one whole,
  // and a key that moves the caret keeps it for a change in place.
  m_editor->SelectAll();
  Redraw();
}

void DListBox::HideEdit(int force) {
  if (!m_renameEnabled || (m_editRow == m_curSel && !force)) return;
  ShowLimitHint(false);
  int row = -1;
  std::wstring text;
  if (!TakeEditText(row, text)) return;
  ListBoxItem& item = *m_rows[static_cast<size_t>(row)];
  if (text != item.text) {
    item.text = text;
    SendMessageW(CN_EDITEND, 0, row);
  }
  Redraw();
}

namespace {
// The layout files and the dialogs make this control by name.
const ControlFactory::Registration kRegistration({.name = L"DListBox",
                                                .atTopLevel = false,
                                                .inPanel = true,
                                                .takesTitle = false,
                                                .takesEnabled = false,
                                                .make = ControlFactory::MakeVisibleOnly<DListBox>});
}  // namespace

void DListBox::DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const {
  EditableRowList::DescribeAccessibleItem(index, out);
  if (index != m_editRow || !m_editor || !m_editor->IsOpen()) return;
  out.role = platform::AccessibleRole::Entry;
  out.hasText = true;
  out.text = m_editor->GetText();
  out.states |= platform::accessible_state::kEditable;
}

bool DListBox::SetAccessibleText(int item, const std::wstring& text) {
  if (item < 0 || item != m_editRow || !m_editor || !m_editor->IsOpen()) return false;
  m_editor->SetText(text.substr(0, static_cast<size_t>(std::max(m_renameLimit, 0))));
  // Enter ends the rename and keeps the text.
  HideEdit(1);
  return true;
}
