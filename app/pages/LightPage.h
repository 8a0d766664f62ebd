#pragma once
// The light page (the light page: modes, colours, per-key colours, music and screen light).  It owns the control ids of its range; its
// controls are built into its container.  UI thread.
#include "app/pages/Page.h"

class LightPage final : public Page {
 public:
  explicit LightPage(KeyboardDlg& owner) : Page(owner, PageRange::Light) {}

  void Build(MControl* container) override { m_container = container; }
  void Layout(CRect client) override { (void)client; }
};
