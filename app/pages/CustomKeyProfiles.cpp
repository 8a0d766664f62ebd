// The profile side of the custom key page: the add, delete, rename, import
// and export buttons.  The rules (at most 200 profiles, unique generated
// names, never deleting the last one) are ProfileRules'; the files are
// store/ProfileFile's.  UI thread.
#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "app/FileChooser.h"
#include "app/pages/BackgroundImport.h"
#include "app/pages/PageHost.h"
#include "toolkit/core/MDialog.h"
#include "app/pages/CustomKeyPage.h"
#include "device/DeviceTask.h"
#include "macros/MacroRules.h"
#include "model/NameRules.h"
#include "store/ImportReport.h"
#include "store/NameRefusal.h"
#include "store/ProfileFile.h"
#include "store/ProfileRules.h"
#include "toolkit/controls/DListBox.h"

namespace {

constexpr int kDeleteQuestion = 290;
constexpr int kDeleteTitle = 291;
constexpr int kLastProfileText = 1470;
// "Select the profile to export first" and its title.
constexpr int kSelectProfileText = 158;
constexpr int kSelectProfileTitle = 159;
constexpr int kImportTitle = 26;
constexpr int kExportTitle = 159;
// The files the import and export questions show, the same words both ways.
constexpr int kProfileFilesText = 625;

}  // namespace

void CustomKeyPage::MakeCurrent(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_profiles.size()) return;
  m_selected = index;
  if (DListBox* list = List()) {
    list->SetCurSel(index);
    list->UpdateControl(1);
  }
  const int profile = m_profiles[static_cast<size_t>(index)].id;
  m_owner.Profiles().SelectProfile(profile);
  EnableKeyboard(true);
  m_owner.ShowProfileOnly(profile);
  WriteKeys();
}

void CustomKeyPage::AddProfile() {
  ProfileRules rules = m_owner.Profiles();
  const RuleResult added = rules.AddProfile();
  if (!added.Ok()) return ShowRule(added);
  Profile profile;
  profile.profile = added.id;
  if (!rules.StoredName(added.id, profile.name)) return;
  m_profiles.push_back({added.id, rules.DisplayName(profile)});
  if (DListBox* list = List()) list->AddString(m_profiles.back().name, added.id, 0);
  MakeCurrent(static_cast<int>(m_profiles.size()) - 1);
}

void CustomKeyPage::DeleteProfile() {
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_profiles.size()) return;
  if (m_profiles.size() <= 1) {
    // The button looks as usable as ever: the user is told why nothing
    // happens and what to do instead.
    ShowMessageBox(&m_owner.Window(), Text(kLastProfileText), Text(kDeleteTitle), CUIMessageBox::kStyleOk);
    return;
  }
  if (ShowMessageBox(&m_owner.Window(), Text(kDeleteQuestion), Text(kDeleteTitle), CUIMessageBox::kStyleYesNo,
                     CUIMessageBox::DefaultButton::No) != 1) {
    return;
  }
  const int index = m_selected;
  if (!m_owner.Profiles().DeleteProfile(m_profiles[static_cast<size_t>(index)].id).Ok()) return;
  m_profiles.erase(m_profiles.begin() + index);
  if (DListBox* list = List()) list->DeleteItem(index);
  // The item before the deleted one (the first when the first went) is both
  // the selected item and the current profile.
  MakeCurrent(index > 0 ? index - 1 : 0);
}

void CustomKeyPage::StartRename() {
  DListBox* list = List();
  if (!list || list->GetCurSel() < 0) return;
  // The rules' limit, with its message in the language now in force.
  list->SetRenameLimit(kMaxNameLength, Text(kNameTooLongText));
  list->ShowEdit();
  list->UpdateControl(1);
}

void CustomKeyPage::ImportProfileFile() {
  FileQuestion question;
  question.title = Text(kImportTitle);
  question.filterName = Text(kProfileFilesText);
  std::wstring path;
  if (!AskForFile(&m_owner.Window(), question, path)) return;
  ImportProfileFrom(path);
}

bool CustomKeyPage::ImportProfileFrom(const std::wstring& path) {
  // The profile and its macros get names no other one has, as the lists
  // promise.  The file is read, checked and stored off the UI thread.
  ProfileRules profiles = m_owner.Profiles();
  MacroRules macros = m_owner.Macros().Rules();
  ProfileImport imported;
  RunWithWaitDialog(m_owner, [&] {
    imported = profiles.Import(path, [&macros](const std::wstring& wanted) { return macros.ImportedName(wanted); });
  });
  if (imported.imported) {
    // The new macros join the macro page's list; the new profile, stored as
    // the current one, is selected and sent.
    m_owner.Macros().LoadMacroList();
    m_owner.LoadProfileList();
    EnableKeyboard(true);
    WriteKeys();
  }
  // Every import ends with a word: what was added, or why nothing was.
  ShowMessageBox(&m_owner.Window(), ProfileImportMessage(path, imported, [this](int id) { return Text(id); }, LanguageId),
                 Text(kImportTitle), CUIMessageBox::kStyleOk);
  return imported.imported;
}

void CustomKeyPage::ExportProfileFile() {
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_profiles.size()) {
    ShowMessage(kSelectProfileText, kSelectProfileTitle);
    return;
  }
  FileQuestion question;
  question.save = true;
  question.title = Text(kExportTitle);
  question.filterName = Text(kProfileFilesText);
  question.name = m_profiles[static_cast<size_t>(m_selected)].name + L".xml";
  std::wstring path;
  if (!AskForFile(&m_owner.Window(), question, path)) return;
  ExportProfileTo(path);
}

bool CustomKeyPage::ExportProfileTo(const std::wstring& path) {
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_profiles.size()) return false;
  const ProfileItem& item = m_profiles[static_cast<size_t>(m_selected)];
  int error = 0;
  const ExportResult result = m_owner.Profiles().Export(path, item.id, item.name, &error);
  if (result == ExportResult::SaveFailed) {
    ShowMessageBox(&m_owner.Window(), SaveFailureMessage(error, [this](int id) { return Text(id); }), Text(kExportTitle),
                   CUIMessageBox::kStyleOk);
  }
  return result == ExportResult::Saved;
}
