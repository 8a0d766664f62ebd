#pragma once
// A page of a tab strip (MTabCtrl): a panel that draws nothing itself and
// takes the pointer only over its children, so a click on its empty area
// reaches what lies below.  Its children are drawn as in any panel.
// Thread-safety: UI thread only.
#include "toolkit/core/MPanel.h"

class MTabLayout : public MPanel {
 public:
  MTabLayout(MObject* parent, unsigned id, CRect rect, int visible);
  const wchar_t* GetClassNameW() const override { return L"MTabLayout"; }
  int PtInRect(CPoint point) override;
  // A page whose children fit leaves the wheel to them.
  int OnControlScroll(int kind, unsigned down, CPoint point) override;
};
