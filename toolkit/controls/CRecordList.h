#pragma once
// The events of one macro as a scrolling table of three columns: the key,
// the event kind ("Key Down", "Key Up" unless the application gives the
// words of its language) and the delay in milliseconds.  The
// user selects rows, right-clicks them and edits a delay in place; the
// application appends rows while recording (AddString), sets the newest
// delay (UpdateDelayTime), moves and deletes rows and reads them all back
// (GetRecordItems).
//
// Notifications to the parent, with the list's id: CN_PRESS (1) on a left
// press inside (wParam: the new selection, -1 off every row); CN_RCLICK (5)
// on a right release on a row (wParam: the row); CN_EDITEND (29) when an
// edited delay changed (lParam: the row); CN_POSITION (8) from the bar
// (id 1), passed through.
//
// Ownership: the list owns its rows; GetRecordItems hands out pointers
// that stay valid until the row is deleted.
// Thread-safety: UI thread only.  A recorder on another thread posts its
// events to the UI thread, which appends them.
#include <memory>
#include <vector>

#include "toolkit/controls/EditableRowList.h"

struct RecordItem {
  CString text;  // the key name (first column)
  int type = 0;  // 2 key down, 3 key up; other values show no kind text
  int code = 0;  // the application's key code, not shown
  int delay = 0; // milliseconds; what the delay editor edits
  // What the third column shows when the application shows another delay
  // than `delay` (the one the macro plays); -1 shows `delay`.
  int shownDelay = -1;
  CRect rect;    // the row in the list's row picture, set while drawing
};

class CRecordList : public EditableRowList {
 public:
  static constexpr int kKeyDown = 2;
  static constexpr int kKeyUp = 3;

  // Starts empty with the bar hidden.
  CRecordList(MObject* parent, unsigned id, CRect rect, int visible);
  ~CRecordList() override;

  const wchar_t* GetClassNameW() const override { return L"CRecordList"; }

  // Appends a row and scrolls to it (the bar shows once the rows overflow);
  // returns its index.
  int AddString(const CString& text, int type, int code, int delay);
  // The last row's delay; false on an empty list.
  bool UpdateDelayTime(int delay);
  int GetItemCount() const { return static_cast<int>(m_rows.size()); }
  // 0 for an invalid index; clears hover and selection.
  int DeleteItem(int index);
  void DeleteAllItems();
  // Exchanges two valid, different rows (no redraw); 0 otherwise.  The
  // selection keeps its index.
  int SwapItem(int a, int b);
  std::vector<RecordItem*> GetRecordItems() const;
  // The delays the third column shows, row by row (rows past the end show
  // their own); the rows are drawn again.
  void SetShownDelays(const std::vector<int>& delays);
  void EnableEdit(int enable) { m_editEnabled = enable; }
  // The words of the kind column for key-down and key-up rows; the rows
  // are drawn again with them.
  void SetKindTexts(const CString& keyDown, const CString& keyUp);
  const CString& KindText(int type) const;

  // In-place delay editing of the hovered, selected row: the editor (up to
  // 5 digits) opens over its delay; Enter, losing the focus, a press on
  // another row or a scroll end the edit (Escape puts the old text back).
  void ShowEdit();
  // Ends an edit: the text (empty counts as 10) becomes the delay, and a
  // changed delay is reported with CN_EDITEND.  Without force it does
  // nothing while the edited row is still the selection.
  void HideEdit(int force) override;
  // Where the delay editor sits for a row (window coordinates).
  CRect GetDelayEditRect(int index) const;

  void DrawControl(Canvas& dc, CRect clip) override;
  int SetControlFocus(int focus) override;
  void SetControlEnabled(int enabled) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlLButtonDblClk(unsigned flags, CPoint point) override;
  int OnControlRButtonUp(unsigned flags, CPoint point) override;

 protected:
  void OnRowChosenByKey(int row) override;

 private:
  struct Row;
  // The row's picture, drawn anew when its text, kind, delay, width or lit
  // state changed since it was last drawn.
  const Canvas& RowImage(Row& row, int index);
  int RowCount() const override { return GetItemCount(); }
  std::wstring GetRowAccessibleName(int row) const override;
  // Each row keeps its own picture (Row, below); this marks them all stale.
  void InvalidateRows() override;

  // Each row keeps its own picture on a transparent background, so a wheel
  // step only draws a row that comes into view for the first time and
  // otherwise copies pictures.
  struct Row {
    std::unique_ptr<RecordItem> item;
    Canvas image;
    bool valid = false;
    int lit = 0;  // 0 plain, 1 hover frame, 2 selection frame, as drawn
  };
  std::vector<Row> m_rows;
  ARGB m_hoverFrame;
  ARGB m_selectFrame;
  ARGB m_highlightText = 0xFFFFFFFF;
  int m_editEnabled = 1;
  CString m_keyDownText = L"Key Down";
  CString m_keyUpText = L"Key Up";
};
