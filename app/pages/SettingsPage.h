#pragma once
// The settings page (the settings page: language, close behaviour, reset and updates).  It owns the control ids of its range; its
// controls are built into its container.  UI thread.
#include "app/pages/Page.h"

class SettingsPage final : public Page {
 public:
  explicit SettingsPage(KeyboardDlg& owner) : Page(owner, PageRange::Settings) {}

  void Build(MControl* container) override { m_container = container; }
  void Layout(CRect client) override { (void)client; }
};
