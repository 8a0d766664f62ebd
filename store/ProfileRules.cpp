#include "store/ProfileRules.h"

#include "model/NameRules.h"
#include "store/NameRefusal.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kTooManyProfilesText = 295;
constexpr int kTooManyProfilesTitle = 65;

}  // namespace

ProfileRules::ProfileRules(SettingsStore& store, ProfileNaming naming, std::vector<std::wstring> blockedWords)
    : m_store(store), m_naming(std::move(naming)), m_blockedWords(std::move(blockedWords)) {
  // Names are stored; one made from a missing text (" 1") would stay after
  // the texts are mended.
  if (m_naming.profileWord.empty()) m_naming.profileWord = kDefaultProfileWord;
}

bool ProfileRules::FirstUseComplete() {
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  return !profiles.empty() && m_store.DbCountSettings() > 0 && m_store.DbGetCurrentProfile() != 0;
}

bool ProfileRules::CompleteFirstUse() {
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return false;
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  // The default rows are written with the default profiles, so a store
  // without them never finished its first use: the default profiles it
  // lacks are added, under the names they would have had.
  if (profiles.empty() || m_store.DbCountSettings() == 0) {
    for (int number = 1; number <= 3; ++number) {
      const std::wstring name = m_naming.profileWord + L" " + std::to_wstring(number);
      bool present = false;
      for (const auto& profile : profiles) present = present || profile.name == name;
      if (present) continue;
      Profile profile;
      profile.name = name;
      if (m_store.DbAddProfile(profile) <= 0) transaction.Fail();
    }
    if (!m_store.DbWriteDefaultSettings()) transaction.Fail();
    profiles.clear();
    m_store.DbListProfiles(profiles);
  }
  if (!profiles.empty() && m_store.DbGetCurrentProfile() == 0 &&
      !m_store.DbSetCurrentProfile(profiles.front().profile)) {
    transaction.Fail();
  }
  return transaction.End();
}

std::vector<Profile> ProfileRules::LoadProfiles() {
  // Checked first without a write transaction, so that reading the list
  // neither waits for another program's write nor needs a writable file.
  if (!FirstUseComplete()) CompleteFirstUse();
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  return profiles;
}

std::wstring ProfileRules::DisplayName(const Profile& profile) const {
  return ProfileDisplayName(profile.name, m_naming.languageId, m_naming.profileWord);
}

int ProfileRules::CurrentProfile() { return m_store.DbGetCurrentProfile(); }

bool ProfileRules::StoredName(int profile, std::wstring& name) const { return m_store.DbGetProfileName(profile, name); }

std::vector<std::wstring> ProfileRules::ShownNames() {
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  std::vector<std::wstring> names;
  for (const auto& profile : profiles) names.push_back(DisplayName(profile));
  return names;
}

std::vector<std::wstring> ProfileRules::TakenNames(int except) {
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  std::vector<std::wstring> names;
  for (const auto& profile : profiles) {
    if (profile.profile == except) continue;
    names.push_back(profile.name);
    names.push_back(DisplayName(profile));
  }
  return names;
}

RuleResult ProfileRules::CheckGivenName(const std::wstring& name, int except) {
  Profile shown;
  shown.name = name;
  return NameRefusal(CheckName(name, DisplayName(shown), m_blockedWords, TakenNames(except)), kInvalidNameText);
}

std::wstring ProfileRules::ImportedName(const std::wstring& wanted) { return UniqueName(wanted, TakenNames(0)); }

bool ProfileRules::Exists(int profile) {
  std::wstring name;
  return m_store.DbGetProfileName(profile, name);
}

RuleResult ProfileRules::Finish(SQLiteAutoTransaction& transaction, RuleResult result) {
  // A refusal or a missing profile changed nothing; a change counts only
  // once it is committed.
  const bool committed = transaction.End();
  if (result.Ok() && !committed) return RuleResult::Failed();
  return result;
}

RuleResult ProfileRules::AddProfile(const std::wstring& given) {
  // No name at all asks for a made one; a name of spaces is an empty name.
  const std::wstring name = given.empty() ? given : TrimName(given);
  // The count and the names are checked in the transaction that adds the
  // profile, so a second program cannot add between check and insert.
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  if (!given.empty()) {
    const RuleResult check = CheckGivenName(name, 0);
    if (!check.Ok()) return Finish(transaction, check);
  }
  const auto shown = ShownNames();
  if (shown.size() >= static_cast<size_t>(kMaxProfiles)) {
    return Finish(transaction, RuleResult::LimitReached(kTooManyProfilesText, kTooManyProfilesTitle));
  }
  Profile profile;
  profile.name = given.empty() ? MakeUniqueName(m_naming.profileWord, shown) : name;
  const int id = m_store.DbAddProfile(profile);
  return Finish(transaction, id > 0 ? RuleResult::Done(id) : RuleResult::Failed());
}

RuleResult ProfileRules::RenameProfile(int profile, const std::wstring& given) {
  const std::wstring name = TrimName(given);
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  if (!Exists(profile)) return Finish(transaction, RuleResult::NotFound());
  const RuleResult check = CheckGivenName(name, profile);
  if (!check.Ok()) return Finish(transaction, check);
  return Finish(transaction, m_store.DbRenameProfile(profile, name) ? RuleResult::Done(profile) : RuleResult::Failed());
}

RuleResult ProfileRules::DeleteProfile(int profile) {
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  if (!Exists(profile)) return Finish(transaction, RuleResult::NotFound());
  // The window tells the user itself before it gets here; the refusal
  // carries no text for it.
  if (profiles.size() <= 1) return Finish(transaction, RuleResult::Refused(0, 0));
  const bool wasCurrent = m_store.DbGetCurrentProfile() == profile;
  if (!m_store.DbRemoveProfile(profile)) return Finish(transaction, RuleResult::Failed());
  if (wasCurrent) {
    for (const auto& other : profiles) {
      if (other.profile != profile) {
        if (!m_store.DbSetCurrentProfile(other.profile)) return Finish(transaction, RuleResult::Failed());
        break;
      }
    }
  }
  return Finish(transaction, RuleResult::Done(profile));
}

RuleResult ProfileRules::SelectProfile(int profile) {
  if (!Exists(profile)) return RuleResult::NotFound();
  return m_store.DbSetCurrentProfile(profile) ? RuleResult::Done(profile) : RuleResult::Failed();
}

ProfileImport ProfileRules::Import(const std::wstring& path,
                                   std::function<std::wstring(const std::wstring&)> macroName) {
  ImportNaming naming;
  naming.profileName = [this](const std::wstring& wanted) { return ImportedName(wanted); };
  naming.macroName = std::move(macroName);
  return ImportProfile(m_store, path, naming);
}

ExportResult ProfileRules::Export(const std::wstring& path, int profile, const std::wstring& shownName,
                                  int* saveError) {
  return ExportProfile(m_store, path, profile, shownName, saveError);
}
