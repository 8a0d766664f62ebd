#include "toolkit/controls/EditableRowList.h"

#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/PaintManager.h"

EditableRowList::EditableRowList(MObject* parent, unsigned id, CRect rect, int visible, int itemHeight,
                                 bool reserveBar)
    : RowListPanel(parent, id, rect, visible, itemHeight, reserveBar) {
  m_textColour = 0xFFFFFFFF;
  m_tabStop = 1;
}

EditableRowList::~EditableRowList() = default;

void EditableRowList::InitControl(PaintManager* manager) {
  MPanel::InitControl(manager);
  UpdateBar(false);
}

void EditableRowList::CloseEditor() {
  if (m_editRow >= 0) HideEdit(1);
}

int EditableRowList::SetControlFocus(int focus) {
  if (!focus && m_editRow >= 0) {
    HideEdit(1);
    Redraw();
  }
  MPanel::SetControlFocus(focus);
  return 1;
}

int EditableRowList::OnControlScroll(int kind, unsigned down, CPoint point) {
  (void)kind;
  (void)point;
  if (!Overflows()) return 0;
  // A notch that moves nothing (at either end) leaves an edit where it is:
  // the editor still sits over its row.
  if (ScrollByRows(down == 1 ? kWheelRows : -kWheelRows)) {
    CloseEditor();
    m_hover = -1;
    Redraw();
  }
  return 1;
}

bool EditableRowList::OpenEditor(int row, CRect rect, const std::wstring& text, int limit,
                                 const std::function<void(InPlaceEdit&)>& made) {
  if (!m_manager || !m_manager->GetPaintWnd()) return false;
  m_editRow = row;
  if (!m_editor) {
    m_editor = std::make_unique<InPlaceEdit>(m_manager->GetPaintWnd());
    m_editor->SetLimitText(limit);
    m_editor->SetFont(GetDrawFont());
    // Every way out of the editor commits what it holds (Escape has put the
    // old text back by then).
    m_editor->SetOnEnd([this](InPlaceEdit::EndReason) { HideEdit(1); });
    if (made) made(*m_editor);
  }
  if (!m_editor->Open(rect, text)) {
    m_editRow = -1;
    return false;
  }
  m_focused = 1;
  return true;
}

bool EditableRowList::TakeEditText(int& row, std::wstring& text) {
  m_focused = 0;
  row = m_editRow;
  m_editRow = -1;
  if (!m_editor || row < 0 || row >= RowCount()) return false;
  text = m_editor->GetText();
  m_editor->Close();
  return true;
}
