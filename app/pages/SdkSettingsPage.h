#pragma once
// The part of the settings page for lighting programs: whether they may
// drive the keyboard (a check box), whether they may also change the stored
// light (a second one), the loopback port they connect to, and a line that
// says whether Kestrel serves them now.  It shares the
// settings page's container and has an id range of its own.  UI thread.
#include "app/pages/FieldTip.h"
#include "app/pages/Page.h"

class SdkSettingsPage final : public Page {
 public:
  static constexpr unsigned kAllow = 190;
  static constexpr unsigned kPortLabel = 191;
  static constexpr unsigned kPort = 192;
  static constexpr unsigned kStatus = 193;
  static constexpr unsigned kBackground = 194;
  static constexpr unsigned kSaveMode = 195;

  explicit SdkSettingsPage(PageHost& owner);

  bool AcceptsCode(unsigned id, unsigned code) const override;

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  void ApplyLanguage() override;
  // The stored setting may have changed from outside (kestrelctl).
  void LoadFromStore() override;
  std::wstring StatusText() const;
  // The tip shown last under the port box; empty while none shows.
  const std::wstring& PortTip() const { return m_portTip.Text(); }

 private:
  void OnAllowToggled();
  void OnSaveModeToggled();
  void OnPortEntered();
  // The port box keeps to the usable ports as the user types; a number
  // changed for it is said in a tip with the range.
  void KeepPortInRange(bool ended);
  // Stores `enabled` and the port, the server follows, the page shows it.
  void Apply(bool enabled, int port);
  void ShowState();

  MControl* m_box = nullptr;  // holds every control below
  MControl* m_background = nullptr;
  MControl* m_allow = nullptr;
  MControl* m_saveMode = nullptr;
  MControl* m_portLabel = nullptr;
  MControl* m_port = nullptr;
  MControl* m_status = nullptr;
  FieldTip m_portTip;
};
