#pragma once
// Where the light page's mode list shows a mode, for the tests that click
// it.  UI thread.
#include <optional>

#include "app/pages/LightPage.h"
#include "toolkit/controls/DListBox.h"

// The middle of the row that holds `mode`, in the window's client
// coordinates; none when the list is missing, does not hold the mode or
// shows its row nowhere.
inline std::optional<CPoint> ModeRowCentre(const LightPage& page, int mode) {
  DListBox* list = page.ModeList();
  if (!list) return std::nullopt;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItemData(i) != mode) continue;
    const CRect r = list->GetRowRect(i);
    if (r.IsRectEmpty()) return std::nullopt;
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  return std::nullopt;
}
