// The focus side of KeyboardDlg: the profile follows the program in front
// (app/FocusProfiles), and the caption and the tray say why the current
// profile is current.  UI thread.
#include "app/ControlAccess.h"
#include "app/FocusProfiles.h"
#include "app/KeyboardDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/DesktopSettingsPage.h"
#include "device/DeviceTask.h"
#include "store/SettingsStore.h"
#include "toolkit/core/MControl.h"

namespace {

// "for %1" (a program's rule chose the profile) and "for all other
// programs" (the default profile).
constexpr int kForProgramText = 1315;
constexpr int kForOtherProgramsText = 1316;
// The caption's line with the current profile and why.
constexpr unsigned kFocusReasonId = 1379;
constexpr ARGB kReasonColour = 0xFFB8C4D6;

}  // namespace

void KeyboardDlg::StartFocusProfiles() {
  FocusProfiles::Host host;
  host.postToUi = [this](std::function<void()> work) { PostToUi(std::move(work)); };
  host.currentProfile = [this] { return Store().DbGetCurrentProfile(); };
  host.selectProfile = [this](int profile) { SelectProfileForFocus(profile); };
  host.showReason = [this] { ShowFocusReason(); };
  m_focusProfiles = std::make_unique<FocusProfiles>(Store(), std::move(host));
  m_focusProfiles->Start();
  if (!m_focusReason) {
    const CRect client = GetClientRect();
    m_focusReason = CreateControl(L"MText", kFocusReasonId,
                                  CRect(client.Width() / 2 + 160, 16, client.right - 170, 44), L"", 1, 0);
    ui::SetAlign(m_focusReason, 2, 4);
    ui::SetTextColour(m_focusReason, kReasonColour);
  }
}

void KeyboardDlg::SelectProfileForFocus(int profile) {
  if (!Store().DbSetCurrentProfile(profile)) return;
  // The list, the key tips, the worker's profile and the tray tip follow
  // the store, as after a detection.
  LoadProfileList();
  // A key write that has not started yet reads the profile current when it
  // runs: one more would only send the same again.  No wait dialog: the
  // user is working in another program.
  if (!IsTaskWaiting(DeviceTask::WriteKeyAssignments)) QueueTask(DeviceTask::WriteKeyAssignments);
  // FocusProfiles notes why before it switches.
  if (!m_focusProfiles) return;
  AnnounceProfile(!m_focusProfiles->ActiveApplication().empty() ? ProfileCause::Rule
                  : m_focusProfiles->ChosenByDefault()          ? ProfileCause::Default
                                                                : ProfileCause::Restored);
}

std::wstring KeyboardDlg::FocusReasonText() const {
  if (!m_focusProfiles) return {};
  if (const std::wstring application = m_focusProfiles->ActiveApplication(); !application.empty()) {
    std::wstring text = Text(kForProgramText);
    if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, application);
    return text;
  }
  return m_focusProfiles->ChosenByDefault() ? Text(kForOtherProgramsText) : std::wstring();
}

void KeyboardDlg::ShowFocusReason() {
  std::wstring line;
  if (const std::wstring reason = FocusReasonText(); !reason.empty()) {
    Profile profile;
    profile.profile = Store().DbGetCurrentProfile();
    Store().DbGetProfileName(profile.profile, profile.name);
    line = Profiles().DisplayName(profile) + L" \u2014 " + reason;
  }
  ui::SetText(m_focusReason, line);
  UpdateTrayTip();
  // "Following windows through: …" there may have changed too.
  if (m_desktopSettings) m_desktopSettings->LoadFromStore();
}

void KeyboardDlg::OnActivationRulesChanged() {
  if (m_focusProfiles) m_focusProfiles->OnRulesChanged();
}
