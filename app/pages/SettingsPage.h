#pragma once
// The settings page: the interface language, start at login, resetting the
// current profile's keys, restoring every default, and the two update
// buttons.  The firmware tool's download runs on the controller's worker
// (FirmwareUpdate); this page asks for it, shows its progress on the
// firmware button and in a status line, offers a cancel button meanwhile,
// and says what went wrong when it fails.  UI thread.
#include <string>
#include <vector>

#include "app/FirmwareUpdate.h"
#include "app/pages/Page.h"

class SettingsPage final : public Page {
 public:
  static constexpr unsigned kBackground = 178;
  static constexpr unsigned kLanguageLabel = 179;
  static constexpr unsigned kLanguage = 180;
  static constexpr unsigned kStartAtLogin = 181;
  static constexpr unsigned kResetKeys = 182;
  static constexpr unsigned kRestoreDefaults = 183;
  static constexpr unsigned kSoftwareUpdate = 184;
  static constexpr unsigned kFirmwareUpdate = 185;
  static constexpr unsigned kScale = 186;
  static constexpr unsigned kCancelDownload = 187;
  static constexpr unsigned kDownloadStatus = 188;
  static constexpr unsigned kScaleLabel = 189;

  struct LanguageEntry {
    int id;
    const wchar_t* name;
  };
  // The languages the box may offer, each in its own language; only those
  // with a language file are shown.
  static const std::vector<LanguageEntry>& KnownLanguages();

  explicit SettingsPage(PageHost& owner);

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  bool AcceptsCode(unsigned id, unsigned code) const override;
  void ApplyLanguage() override;

  // Whether the keyboard's description names a firmware tool.
  void ShowFirmwareButton(bool show);
  // The download's side, called by the controller on the UI thread.
  void ShowDownloadProgress(int percent);
  void ShowDownloadOutcome(const FirmwareUpdate::Outcome& outcome);
  void ShowToolStarting();
  // The message box of the last failure, once (the controller calls it on
  // the message ShowDownloadOutcome posts).
  void ShowDownloadFailure();
  // Asks whether to start a firmware tool that no published digest vouches
  // for; true for yes.
  bool AskToStartUncheckedTool(const std::wstring& toolName, std::uint64_t size);
  bool IsDownloading() const { return m_downloading; }
  std::wstring StatusText() const;
  // What the software update button says: the running version, and that
  // updates come with the system's packages.
  std::wstring SoftwareUpdateText() const;

 private:
  void OnLanguageChosen();
  void FillScales();
  void OnScaleChosen();
  void OnStartAtLoginToggled();
  void OnResetKeys();
  void OnRestoreDefaults();
  void OnFirmwareUpdate();
  void SetStartAtLogin(bool on);
  void FillLanguages();
  void SelectCurrentLanguage();
  void SelectFirstScheme();
  // The controls that must stay still while a download runs.
  void LockForDownload(bool locked);
  void ShowStatus(int textId, int percent = -1);

  MControl* m_column = nullptr;  // holds every control below
  MControl* m_background = nullptr;
  MControl* m_languageLabel = nullptr;
  MControl* m_language = nullptr;
  MControl* m_scaleLabel = nullptr;
  MControl* m_scale = nullptr;
  MControl* m_startAtLogin = nullptr;
  MControl* m_resetKeys = nullptr;
  MControl* m_restoreDefaults = nullptr;
  MControl* m_softwareUpdate = nullptr;
  MControl* m_firmwareUpdate = nullptr;
  MControl* m_cancel = nullptr;
  MControl* m_status = nullptr;
  bool m_firmwareOffered = false;
  bool m_downloading = false;
  int m_statusTextId = 0;
  int m_statusPercent = -1;
  int m_failureTextId = 0;
};
