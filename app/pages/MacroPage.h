#pragma once
// The macro page (the macro page: the macro list, recording and the event list).  It owns the control ids of its range; its
// controls are built into its container.  UI thread.
#include "app/pages/Page.h"

class MacroPage final : public Page {
 public:
  explicit MacroPage(KeyboardDlg& owner) : Page(owner, PageRange::Macro) {}

  void Build(MControl* container) override { m_container = container; }
  void Layout(CRect client) override { (void)client; }
};
