#pragma once
// The part of the settings page for the light that follows the session:
// what the keyboard shows while the computer sleeps, shuts down or is
// locked (keep, dim, off or a light mode), and after how many minutes
// without input it goes off.  It shares the settings page's container and
// has an id range of its own; the choices are stored and followed at once
// through the page host.  UI thread.
#include <string>

#include "app/pages/Page.h"

class SessionSettingsPage final : public Page {
 public:
  static constexpr unsigned kBackground = 240;
  static constexpr unsigned kTitle = 241;
  static constexpr unsigned kSuspendLabel = 242;
  static constexpr unsigned kSuspend = 243;
  static constexpr unsigned kShutdownLabel = 244;
  static constexpr unsigned kShutdown = 245;
  static constexpr unsigned kLockLabel = 246;
  static constexpr unsigned kLock = 247;
  static constexpr unsigned kIdleLabel = 248;
  static constexpr unsigned kIdle = 249;

  explicit SessionSettingsPage(PageHost& owner);

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  void ApplyLanguage() override;
  // The stored choices may have changed from outside (kestrelctl, restore).
  void LoadFromStore() override;

 private:
  void FillChoices();
  // "Off after 5 min", or "Never" for 0.
  std::wstring MinutesText(int minutes) const;
  void OnChosen();

  MControl* m_box = nullptr;  // holds every control below
  MControl* m_background = nullptr;
  MControl* m_title = nullptr;
  MControl* m_labels[4] = {};
  MControl* m_boxes[4] = {};
};
