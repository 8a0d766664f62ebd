#pragma once
// The part of the settings page about the desktop around Kestrel: whether
// a notice tells of profile changes the user did not make in the window,
// how the program in front is followed, and on GNOME what enables the
// shell extension.  It shares the settings page's container and has an
// id range of its own.  UI thread.
#include "app/pages/Page.h"

class DesktopSettingsPage final : public Page {
 public:
  static constexpr unsigned kBackground = 1820;
  static constexpr unsigned kTitle = 1821;
  static constexpr unsigned kNotices = 1822;
  static constexpr unsigned kFeedLine = 1823;
  static constexpr unsigned kShellHint = 1824;

  explicit DesktopSettingsPage(PageHost& owner);

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  void ApplyLanguage() override;
  // The stored choice, and how the program in front is followed now.
  void LoadFromStore() override;

 private:
  MControl* m_box = nullptr;  // holds every control below
  MControl* m_background = nullptr;
  MControl* m_title = nullptr;
  MControl* m_notices = nullptr;
  MControl* m_feedLine = nullptr;
  MControl* m_shellHint = nullptr;
};
