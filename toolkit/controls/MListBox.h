#pragma once
// A plain text list: the rows, selection, scrolling and notifications of
// DListBox without the icon column or renaming, and a double click on a
// row reports CN_DBLCLK (3) with the row.
// Thread-safety: UI thread only.
#include "toolkit/controls/DListBox.h"

class MListBox : public DListBox {
 public:
  MListBox(MObject* parent, unsigned id, CRect rect, int visible);
  const wchar_t* GetClassNameW() const override { return L"MListBox"; }
  int OnControlLButtonDblClk(unsigned flags, CPoint point) override;
};
