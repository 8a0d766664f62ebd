#pragma once
// What the row lists with an in-place editor over one row share (the
// record list's delay editor and the list box's rename editor): the row
// being edited, the editor itself, made on first use, opening it over a
// row and taking its text back, ending the edit when the focus leaves or
// the rows move under it, and the settings both lists take.
//
// A subclass says how an edit ends (HideEdit, which takes the text back
// with TakeEditText) and what opens one.
// Ownership: the list owns its editor.
// Thread-safety: UI thread only.
#include <functional>
#include <memory>
#include <string>

#include "toolkit/controls/RowListPanel.h"

class InPlaceEdit;
class MImageList;

class EditableRowList : public RowListPanel {
 public:
  ~EditableRowList() override;

  int GetEditRow() const { return m_editRow; }
  // The editor once an edit has opened it (null before).
  InPlaceEdit* GetEditor() const { return m_editor.get(); }
  void SetItemHeight(int height) { m_itemHeight = height > 0 ? height : m_itemHeight; }
  // Kept for the application and for the editor's place.
  void SetImageList(MImageList* list) { m_imageList = list; }
  // Ends an edit.  Without force it does nothing while the edited row is
  // still the selection.
  virtual void HideEdit(int force) = 0;

  void InitControl(PaintManager* manager) override;
  // Losing the focus ends an open edit.
  int SetControlFocus(int focus) override;
  // The wheel moves the rows by whole rows; rows that moved end an edit.
  int OnControlScroll(int kind, unsigned down, CPoint point) override;

 protected:
  EditableRowList(MObject* parent, unsigned id, CRect rect, int visible, int itemHeight, bool reserveBar);

  void CloseEditor() override;
  // Opens the editor (made on first use with `limit` characters, the
  // list's font, and every way out of it ending the edit through
  // HideEdit(1)) over `rect` with `text`, for `row`.  False, with no row
  // in edit, when there is no window to open it in or it did not open.
  // `made` runs once, on the editor just made, for what a list adds.
  bool OpenEditor(int row, CRect rect, const std::wstring& text, int limit,
                  const std::function<void(InPlaceEdit&)>& made = {});
  // Closes the editor and gives its row and text; false when no valid row
  // was in edit (nothing to take).
  bool TakeEditText(int& row, std::wstring& text);

  int m_editRow = -1;
  std::unique_ptr<InPlaceEdit> m_editor;
  MImageList* m_imageList = nullptr;
};
