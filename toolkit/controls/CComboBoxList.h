#pragma once
// The list inside a combo box's drop-down (CComboBoxWnd): rows of 30 pixels
// scrolled by the panel's bar, the hovered and the selected row filled with
// the toolkit's select colour.  A release with a selection notifies the
// parent with (id, CN_CLICK, selection, kChosen); Up, Down and Enter do the
// same from the keyboard (MoveSelection, ChooseSelection).
// Thread-safety: UI thread only.
#include <memory>
#include <vector>

#include "toolkit/controls/ComboItem.h"
#include "toolkit/controls/RowScroll.h"
#include "toolkit/core/MPanel.h"

class CComboBoxList : public MPanel {
 public:
  // The lParam of the choice notification.
  static constexpr long kChosen = 19;

  CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"CComboBoxList"; }

  int AddItem(const CString& text, long data, const CString& image, ARGB colour);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int SetTextColor(ARGB colour) override;
  int GetCurSel() const { return m_curSel; }
  int SetCurSel(int index);
  int GetHoverRow() const { return m_hover; }
  // Moves the selection by delta rows (clamped) and scrolls it into view.
  void MoveSelection(int delta);
  // Notifies the choice of the selected row; false when none is selected.
  bool ChooseSelection();
  CRect GetRowRect(int index) const;
  RowScroll GetScroll() const;
  int GetItemHeight() const { return m_itemHeight; }

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnMousePointChange(CPoint& point) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlScroll(int kind, unsigned down, CPoint point) override;

 private:
  int ContentWidth() const;
  int RowAt(CPoint point) const;
  void UpdateBar();
  void Redraw();

  std::vector<std::unique_ptr<ComboItem>> m_items;
  int m_hover = -1;
  int m_curSel = -1;
  int m_itemHeight = 30;
  ARGB m_normalText = 0xFFFFFFFF;
  ARGB m_highlightText = 0xFFFFFFFF;
  ARGB m_hoverFill;
  ARGB m_selectFill;
  Canvas m_rowsImage;
  bool m_rowsValid = false;
  int m_renderedFirst = -1;
  int m_renderedLast = -1;
};
