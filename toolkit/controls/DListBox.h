#pragma once
// A scrolling list of rows with an icon column and in-place renaming (the
// profile and macro lists).  Each row has a text, the application's data
// value and a flag that is stored, not drawn.  The selected row shows slice
// 1 of the row icon, others slice 0; hovered and selected rows are filled
// with the toolkit's select colour.  A row being renamed shows the edit
// frame picture and the in-place editor over it.
//
// Notifications to the parent, with the list's id: CN_PRESS (1) on a left
// press on a row and CN_CLICK (2) on the release (wParam: the row);
// CN_RCLICK (5) on a right release inside (wParam: the row under the
// pointer, -1 off every row), which is the selection while the parent
// handles it (runs the row's menu) and the one before again afterwards
// unless the parent chose another; CN_EDITEND (29) when a rename changed
// the text (lParam: the row); CN_POSITION (8) from the bar, passed through.
//
// Ownership: the list owns its rows and its pictures.
// Thread-safety: UI thread only.
#include <memory>
#include <vector>

#include "toolkit/core/Image.h"
#include "toolkit/controls/EditableRowList.h"

struct ListBoxItem {
  CString text;
  int flag = 0;   // stored, not drawn
  long data = 0;  // the application's value
  // A row that cannot be chosen now: drawn greyed, deaf to clicks, and
  // saying why in a tip while the pointer rests on it.
  bool disabled = false;
  CString tip;
  CRect rect;     // the row in the list's row picture, set while drawing
};

class DListBox : public EditableRowList {
 public:
  DListBox(MObject* parent, unsigned id, CRect rect, int visible);
  ~DListBox() override;

  const wchar_t* GetClassNameW() const override { return L"DListBox"; }

  // The row icon strip (skin file, `count` slices); 0 when it cannot be loaded.
  int SetImage(const wchar_t* file, int states) override;
  // The edit-frame strip (4 slices whatever the count); 0 on failure.
  int SetEditImage(const wchar_t* file, int count);
  void EnableShowEdit(int enable) { m_renameEnabled = enable; }

  int AddString(const CString& text, long data, int flag);
  int AddString(const CString& text, int flag = 0) { return InsertString(-1, text, flag, 0); }
  // Inserts before index (-1 or an empty list: appends) and scrolls to the
  // end; -1 for an index below -1 or past the last row, else the last row.
  int InsertString(int index, const CString& text, int flag, long data);
  int SetItemData(int index, long data);
  long GetItemData(int index) const;
  // Replaces the text; the next paint shows it (no redraw is asked for
  // here).  0 for an invalid index.
  int ModifyItemString(int index, const CString& text);
  CString GetItemText(int index) const;
  int FindString(const CString& text) const;
  int FindItemData(long data) const;
  int GetItemCount() const { return static_cast<int>(m_rows.size()); }
  int SetCurData(long data);
  long GetCurData() const;
  int DeleteItem(int index);
  void DeleteAllItems();
  int SwapItem(int a, int b);
  // Greys a row out (or back in); `tip` says why it cannot be chosen.
  // 0 for an invalid index.
  int SetItemDisabled(int index, bool disabled, const CString& tip);
  bool IsItemDisabled(int index) const;

  // Opens the in-place editor over the selected row's text, which it shows
  // whole whatever its length and selected, so that typing replaces it;
  // Enter, losing the focus, a press on another row or a scroll end the
  // rename, and Escape puts the old text back first.  Typing stops at the
  // rename limit (10 characters unless set).
  void ShowEdit();
  // The most characters a rename may type, and the hint a balloon under
  // the editor shows while typing is refused at that limit (empty: none).
  void SetRenameLimit(int characters, const CString& hint);
  // Ends a rename: a changed text replaces the row's and is reported with
  // CN_EDITEND.  Without force it does nothing while the renamed row is
  // still the selection.
  void HideEdit(int force) override;
  // Where the editor sits for a row (window coordinates).
  CRect GetEditRect(int index) const;

  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint point) override;
  int OnControlRButtonUp(unsigned flags, CPoint point) override;
  // While a row is renamed it reads as a text field with the editor's
  // text, which a screen reader writes as if typed and ended with Enter.
  void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const override;
  bool SetAccessibleText(int item, const std::wstring& text) override;

 protected:
  int RowCount() const override { return GetItemCount(); }
  std::wstring GetRowAccessibleName(int row) const override { return GetItemText(row); }
  bool IsRowAccessibleEnabled(int row) const override { return !IsItemDisabled(row); }
  void PaintRows(Canvas& picture, const RowScroll& s, int width) override;
  void ShowLimitHint(bool show);

  std::vector<std::unique_ptr<ListBoxItem>> m_rows;
  int m_iconWidth = 50;
  ARGB m_hoverFill;
  ARGB m_selectFill;
  std::unique_ptr<Image> m_rowIcon;
  int m_rowIconSlice = 0;
  int m_rowIconHeight = 0;
  int m_rowIconCount = 0;
  int m_renameEnabled = 0;
  std::unique_ptr<Image> m_editFrame;
  int m_editFrameSlice = 0;
  int m_editFrameHeight = 0;
  COLORREF m_editBack = 0x351806;
  int m_renameLimit = 10;
  CString m_limitHint;
  bool m_limitHintShown = false;
  // Whether `text` is wider than a row's room for it (drawn cut, with an
  // ellipsis).
  bool IsTextCut(const CString& text);
  // The row whose tip is shown (-1 none): a disabled row's reason, or the
  // whole text of a row drawn cut.
  int m_tipRow = -1;
};
