#pragma once
// One entry of a combo box (MComboBox) and of its drop-down list
// (CComboBoxList).  Plain value; the owning control's thread.
#include "toolkit/core/Types.h"

struct ComboItem {
  CString text;
  CString image;      // stored, not drawn
  ARGB colour = 0;    // stored, not drawn
  long data = 0;      // the application's value
  CRect rect;         // where the drop-down list shows it (window coordinates), set while drawing
};
