#pragma once
// What the toolkit's row lists (record list, list box, drop-down list) have
// in common: rows of one height under the panel's vertical bar, the hovered
// and the selected row, hit-testing in window coordinates, the bar's range
// and, for lists that draw all rows in view at once, the picture of those
// rows that is drawn anew only when they change.
//
// A subclass owns its rows and says how many there are (RowCount), paints
// them into the shared picture (PaintRows) or draws them its own way
// (overriding DrawControl), and closes whatever editor it has open when the
// rows move under it (CloseEditor).
// Thread-safety: UI thread only.
#include <string>
#include <utility>

#include "toolkit/core/MPanel.h"
#include "toolkit/controls/RowScroll.h"

class RowListPanel : public MPanel {
 public:
  int GetCurSel() const { return m_curSel; }
  // 0 for an index below -1 or past the last row; -1 clears.
  int SetCurSel(int index);
  int GetHoverRow() const { return m_hover; }
  int GetItemHeight() const { return m_itemHeight; }
  RowScroll GetScroll() const;
  // A row's rectangle in window coordinates (empty when out of view).
  CRect GetRowRect(int index) const;

  void DrawControl(Canvas& dc, CRect clip) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  void SetControlRect(CRect rect) override;
  int OnMousePointChange(CPoint& point) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  // The focused list's keys: Up, Down, Page Up, Page Down, Home and End
  // select another row and bring it into view, telling the parent as a
  // click on it would (OnRowChosenByKey); Enter tells it again; the menu
  // key or Shift+F10 asks for the row's menu (CN_RCLICK), as a right click.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;

  // A screen reader reads the rows as a list's items and chooses one as a
  // click on it does.
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  int GetAccessibleItemCount() const override { return RowCount(); }
  void DescribeAccessibleItem(int index, platform::AccessibleDescription& out) const override;
  CRect GetAccessibleItemRect(int index) const override;
  bool DoAccessibleAction(int item, int action) override;
  int GetAccessibleFocusItem() const override { return m_curSel; }

 protected:
  // What a click on `row` tells the parent; CN_PRESS and CN_CLICK here.
  virtual void OnRowChosenByKey(int row);
  // What a screen reader reads for a row.
  virtual std::wstring GetRowAccessibleName(int row) const {
    (void)row;
    return {};
  }
  // Whether a row may be chosen now.
  virtual bool IsRowAccessibleEnabled(int row) const {
    (void)row;
    return true;
  }
  // Scrolls as little as brings the row wholly into view.
  void ShowRow(int row);
  // `reserveBar`: the rows leave the bar's width free even while the bar is
  // hidden.
  RowListPanel(MObject* parent, unsigned id, CRect rect, int visible, int itemHeight, bool reserveBar);

  virtual int RowCount() const = 0;
  // Paints rows s.first..s.last into `picture` (cleared, `width` wide, the
  // first row at the top); only called with at least one row.
  virtual void PaintRows(Canvas& picture, const RowScroll& s, int width);
  // Ends an open in-place edit before the rows move or go.
  virtual void CloseEditor() {}
  // Marks what was drawn of the rows as stale.
  virtual void InvalidateRows() { m_rowsValid = false; }
  // The bar's visibility and range after the rows changed; `toEnd` scrolls
  // to the last row.
  virtual void UpdateBar(bool toEnd);

  // Row text: at the left, centred in the row's height.
  static TextFormat RowTextFormat();
  int ContentWidth() const;
  int RowAt(CPoint point) const;
  // True when the rows are higher than the view.
  bool Overflows() const { return RowCount() * m_itemHeight > m_rect.Height(); }
  // Rows one wheel notch moves.
  static constexpr int kWheelRows = 3;
  // Moves the rows by `rows` whole rows (down when positive), as far as
  // they go; true when they moved.
  bool ScrollByRows(int rows);
  void Redraw();
  // Draws the rows in view into the shared picture.
  void RenderRows(const RowScroll& s);
  // Closes the editor and clears hover and selection (rows are going).
  void ForgetSelection();
  // Scrolls to the top after every row went.
  void RowsCleared();
  // The bar and the picture after rows were added or removed.
  void RowsChanged(bool toEnd);

  // The row operations of lists that keep their rows in a vector.  Deleting
  // closes the editor and clears hover and selection; 0 for an invalid
  // index (and for swapping a row with itself).
  template <typename Rows>
  int DeleteRow(Rows& rows, int index) {
    if (index < 0 || index >= static_cast<int>(rows.size())) return 0;
    ForgetSelection();
    rows.erase(rows.begin() + index);
    RowsChanged(false);
    return 1;
  }
  template <typename Rows>
  void DeleteAllRows(Rows& rows) {
    ForgetSelection();
    rows.clear();
    RowsCleared();
  }
  // Exchanges two rows without a redraw.
  template <typename Rows>
  int SwapRows(Rows& rows, int a, int b) {
    const int count = static_cast<int>(rows.size());
    if (a == b || a < 0 || b < 0 || a >= count || b >= count) return 0;
    std::swap(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]);
    ++m_selectionChanges;
    m_rowsValid = false;
    return 1;
  }

  int m_hover = -1;
  int m_curSel = -1;
  // Counts every selection made from outside and every change of the rows:
  // a list that marks a row for a while can tell whether its parent chose
  // a row, or changed the rows, meanwhile.
  unsigned m_selectionChanges = 0;
  int m_itemHeight;
  bool m_reserveBar;
  Canvas m_rowsImage;
  bool m_rowsValid = false;
  int m_renderedFirst = -1;
  int m_renderedLast = -1;
};
