// The profile side of KeyboardDlg: the profile list, the key tips of the
// current profile, switching and renaming.  The rules (default profiles,
// display names, refused names) are ProfileRules and NameRules, which the
// command-line tool uses too.  UI thread.
#include <utility>

#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "app/FocusProfiles.h"
#include "app/KeyboardDlg.h"
#include "app/Language.h"
#include "app/TextIds.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/MacroPage.h"
#include "device/DeviceTask.h"
#include "model/NameRules.h"
#include "store/AssignmentDescription.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"

namespace {

// The tip title of a key by its assignment type; 0 for no tip.
int TipTitleOf(int type) {
  switch (type) {
    case 1: return 202;
    case 2: case 12: return 205;
    case 3: return 206;
    case 5: return 207;
    case 6: return 208;
    case 7: return 209;
    case 8: return 210;
    case 9: return 211;
    case 10: return 212;
    default: return 0;
  }
}

}  // namespace

void KeyboardDlg::LoadProfileList() {
  ProfileRules rules = Profiles();
  const std::vector<Profile> profiles = rules.LoadProfiles();
  std::vector<CustomKeyPage::ProfileItem> items;
  items.reserve(profiles.size());
  for (const Profile& profile : profiles) items.push_back({profile.profile, rules.DisplayName(profile)});
  int current = Store().DbGetCurrentProfile();
  if (current == 0 && !items.empty()) {
    current = items.front().id;
    Store().DbSetCurrentProfile(current);
  }
  int selected = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].id == current) selected = static_cast<int>(i);
  }
  m_customKey->ShowProfiles(std::move(items), selected);
  m_worker->SetCurrentProfile(current);
  ShowAssignments(current);
  UpdateTrayTip();
}

void KeyboardDlg::ShowAssignments(int profile) {
  std::vector<KeyAssignment> assignments;
  Store().DbListKeyAssignments(profile, 0, assignments);
  std::vector<CustomKeyPage::KeyTip> tips;
  for (const KeyAssignment& assignment : assignments) {
    if (assignment.macro_type == 0) continue;
    CustomKeyPage::KeyTip tip{assignment.key_code, {}, {}};
    if (const int title = TipTitleOf(assignment.macro_type)) {
      tip.title = Text(title);
      tip.description = TipDescription(assignment);
    }
    tips.push_back(std::move(tip));
  }
  m_customKey->ShowKeyTips(std::move(tips));
}

std::wstring KeyboardDlg::TipDescription(const KeyAssignment& assignment) {
  // A disabled key's tip says so in its title alone.
  if (assignment.macro_type == AssignmentType::Disabled) return {};
  const AssignmentNaming naming{[this](int id) { return Text(id); }, LanguageId.load(), Text(TextId::MacroWord)};
  return AssignmentDescription(Store(), assignment, naming);
}

std::wstring KeyboardDlg::MakeUniqueName(const std::wstring& base, const std::vector<std::wstring>& itemTexts) const {
  return ::MakeUniqueName(base, itemTexts);
}

void KeyboardDlg::OnProfileClicked(int profileId) {
  if (profileId <= 0) {
    m_customKey->EnableKeyboard(false);
    return;
  }
  m_customKey->EnableKeyboard(true);
  m_worker->SetCurrentProfile(profileId);
  Store().DbSetCurrentProfile(profileId);
  // A choice by hand holds until the focus moves to another program.
  if (m_focusProfiles) m_focusProfiles->OnManualChoice(profileId);
  ShowAssignments(profileId);
  UpdateTrayTip();
  QueueTask(DeviceTask::WriteKeyAssignments);
  ShowWaitDialog();
}

void KeyboardDlg::OnServiceSettingsChange(const SettingsChange& change) {
  if (change.what == SettingsChange::What::Keys) {
    // The key picture shows the current profile's keys.
    if (change.profile == Store().DbGetCurrentProfile()) ShowAssignments(change.profile);
    return;
  }
  // An import brings macros too; the lists show what is stored.
  if (change.door != Door::Window) m_macro->LoadFromStore();
  LoadProfileList();
  // A profile another door chose is the user's choice as much as a click
  // on the list: it holds until the focus moves to another program.
  if (m_focusProfiles) m_focusProfiles->OnManualChoice(change.profile);
}

void KeyboardDlg::OnProfileRenamed(size_t index, int profileId, const std::wstring& text) {
  // The rules say no to an empty, blocked, too long or taken name; the list
  // then shows the stored name again, as the list shows it in the language
  // in force (a default name in its own word).
  const RuleResult result = Profiles().RenameProfile(profileId, text);
  if (result.outcome == RuleOutcome::Refused) {
    ShowMessageBox(this, Text(result.textId), Text(result.titleId), CUIMessageBox::kStyleOk);
    std::wstring stored;
    Store().DbGetProfileName(profileId, stored);
    m_customKey->SetProfileName(index, ProfileDisplayName(stored, LanguageId.load(), Text(TextId::ProfileWord)));
    return;
  }
  m_customKey->SetProfileName(index, TrimName(text));
  // The tray's tip names the current profile: a new name shows there at
  // once, not only after the next switch.
  UpdateTrayTip();
}
