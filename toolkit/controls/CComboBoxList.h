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
#include "toolkit/controls/RowListPanel.h"

class CComboBoxList : public RowListPanel {
 public:
  // The lParam of the choice notification.
  static constexpr long kChosen = 19;

  CComboBoxList(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"CComboBoxList"; }

  int AddItem(const CString& text, long data, const CString& image, ARGB colour);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int SetTextColor(ARGB colour) override;
  // Moves the selection by delta rows (clamped) and scrolls it into view.
  void MoveSelection(int delta);
  // Notifies the choice of the selected row; false when none is selected.
  bool ChooseSelection();

  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlScroll(int kind, unsigned down, CPoint point) override;

 protected:
  int RowCount() const override { return GetItemCount(); }
  void PaintRows(Canvas& picture, const RowScroll& s, int width) override;
  // The bar shows only from a few entries on and stays where it is.
  void UpdateBar(bool toEnd) override;

 private:
  std::vector<std::unique_ptr<ComboItem>> m_items;
  ARGB m_normalText = 0xFFFFFFFF;
  ARGB m_highlightText = 0xFFFFFFFF;
  ARGB m_hoverFill;
  ARGB m_selectFill;
};
