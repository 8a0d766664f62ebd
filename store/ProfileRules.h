#pragma once
// The rules of the profile list, shared by the main window and the
// command-line tool: the three default profiles of a fresh store, at most
// 200 profiles, generated unique names, refused names, and deleting only
// while another profile remains.  Each check and the change it allows run
// in one write transaction, so the rules hold with several programs on one
// store.  Thread rules: as SettingsStore.
#include <functional>
#include <string>
#include <vector>

#include "store/ProfileFile.h"
#include "model/Records.h"
#include "store/RuleResult.h"

class SettingsStore;
class SQLiteAutoTransaction;

constexpr int kMaxProfiles = 200;

// The language's words the rules need.
struct ProfileNaming {
  int languageId = 1033;
  std::wstring profileWord;  // text 65; empty stands for kDefaultProfileWord
};

// The word of generated names when the language gives none.
inline constexpr wchar_t kDefaultProfileWord[] = L"Profile";

class ProfileRules {
 public:
  ProfileRules(SettingsStore& store, ProfileNaming naming, std::vector<std::wstring> blockedWords);

  // The profiles in store order.  A fresh store first gets "<word> 1" to
  // "<word> 3" and the default settings rows, all in one transaction, with
  // the first current; a store whose first use was cut short (no default
  // settings rows) gets the default profiles it lacks and the rows.  A
  // store with no current profile makes the first one current.
  std::vector<Profile> LoadProfiles();
  // The name the list shows for a profile.
  std::wstring DisplayName(const Profile& profile) const;
  int CurrentProfile();
  // The name stored for `profile`; false when there is no such profile.
  bool StoredName(int profile, std::wstring& name) const;

  // `name` empty: a generated unique name over the shown names.  A given
  // name passes CheckName (NameRules) or is refused with its message.
  RuleResult AddProfile(const std::wstring& name = {});
  // Refused with a message unless the name passes CheckName against the
  // other profiles; the stored name stays then.
  RuleResult RenameProfile(int profile, const std::wstring& name);
  // The name an imported profile gets for `wanted` (its file's name):
  // fitted and made unique with " - 2", " - 3" ... over the other profiles.
  // Call it inside the import's transaction.
  std::wstring ImportedName(const std::wstring& wanted);
  // Refused (nothing changes) while it is the only profile; a deleted
  // current profile passes "current" to the first remaining one.
  RuleResult DeleteProfile(int profile);
  RuleResult SelectProfile(int profile);

  // A profile file: the new profile is named through ImportedName and
  // each macro it brings through `macroName` (the macro list's rules), so
  // both lists keep their names unique.  Any thread, as the store.
  ProfileImport Import(const std::wstring& path, std::function<std::wstring(const std::wstring&)> macroName);
  // Writes `profile` under the name the list shows for it.  On SaveFailed,
  // `saveError` (when given) receives the errno of the save.
  ExportResult Export(const std::wstring& path, int profile, const std::wstring& shownName, int* saveError = nullptr);

 private:
  std::vector<std::wstring> ShownNames();
  // The names of every profile but `except`, as stored and as shown.
  std::vector<std::wstring> TakenNames(int except);
  RuleResult CheckGivenName(const std::wstring& name, int except);
  bool FirstUseComplete();
  bool CompleteFirstUse();
  static RuleResult Finish(SQLiteAutoTransaction& transaction, RuleResult result);
  bool Exists(int profile);

  SettingsStore& m_store;
  ProfileNaming m_naming;
  std::vector<std::wstring> m_blockedWords;
};
