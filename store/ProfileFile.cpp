#include "store/ProfileFile.h"

#include <algorithm>
#include <map>
#include <optional>

#include "model/AssignmentType.h"
#include "model/MacroDelays.h"
#include "model/KeyCodes.h"
#include "model/NameRules.h"
#include "store/ActivationRules.h"
#include "store/KeyAssignmentRules.h"
#include "store/MacroItems.h"
#include "store/MacroPlayback.h"
#include "store/ProfileRules.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"
#include "support/XmlDocument.h"

namespace {

// More programs than any profile needs are a damaged or hostile file: the
// rest are not read.
constexpr size_t kMaxImportedPrograms = 64;

// What a profile file holds, read from the store in one go.
struct ExportedMacro {
  Macro macro;
  std::vector<MacroEvent> events;
};

void AddKeyItem(XmlDocument& document, const KeyAssignment& a) {
  document.AddElement(L"item");
  document.SetAttribute(L"fn_layer", a.fn_layer);
  document.SetAttribute(L"key_code", a.key_code);
  document.SetAttribute(L"layout_value", a.layout_value);
  document.SetAttribute(L"layout_desc", a.layout_desc);
  document.SetAttribute(L"macro_type", a.macro_type);
  document.SetAttribute(L"macro_value", a.macro_value);
  document.SetAttribute(L"macro_value2", a.macro_value2);
  document.SetAttribute(L"macro_value3", a.macro_value3);
  document.SetAttribute(L"macro_desc", a.macro_desc);
}

void AddMacroInfo(XmlDocument& document, const ExportedMacro& exported) {
  document.AddElement(L"macroinfo");
  document.SetAttribute(L"name", exported.macro.name);
  document.SetAttribute(L"macro_id", exported.macro.macro_id);
  document.SetAttribute(L"times", exported.macro.play_times);
  document.SetAttribute(L"type", exported.macro.delay_type);
  document.SetAttribute(L"delaytime", exported.macro.delay_time);
  document.EnterElement();
  document.AddElement(L"macroitems");
  document.EnterElement();
  AddMacroItems(document, exported.events);
  document.LeaveElement();
  document.LeaveElement();
}

KeyAssignment ReadKeyItem(const XmlDocument& document, int profile) {
  KeyAssignment a;
  a.profile = profile;
  a.fn_layer = ParseDecimal(document.GetAttribute(L"fn_layer"));
  a.key_code = ParseDecimal(document.GetAttribute(L"key_code"));
  a.layout_value = ParseDecimal(document.GetAttribute(L"layout_value"));
  a.layout_desc = document.GetAttribute(L"layout_desc");
  a.macro_type = ParseDecimal(document.GetAttribute(L"macro_type"));
  a.macro_value = ParseDecimal(document.GetAttribute(L"macro_value"));
  a.macro_value2 = ParseDecimal(document.GetAttribute(L"macro_value2"));
  a.macro_value3 = ParseDecimal(document.GetAttribute(L"macro_value3"));
  a.macro_desc = document.GetAttribute(L"macro_desc");
  return a;
}

// A macro as the file holds it, read and checked before anything is stored.
struct FileMacro {
  int fileId = 0;
  Macro macro;
  std::vector<MacroEvent> events;
};

ImportRefusal Broken(const RuleResult& rule, int itemText, const std::wstring& item) {
  ImportRefusal refusal;
  refusal.failure = ImportFailure::BrokenRule;
  refusal.ruleText = rule.textId;
  refusal.itemText = itemText;
  refusal.item = item;
  return refusal;
}

std::wstring KeyName(int keyCode) {
  const std::wstring label = keyCode > 0 && keyCode <= 0xFF ? KeyCodeLabel(keyCode) : std::wstring();
  return label.empty() ? std::to_wstring(keyCode) : label;
}

// The first pass over the root's children: every macro, read and checked.
// False with `refusal` set when one breaks a rule.
bool ReadMacros(XmlDocument& document, std::vector<FileMacro>& macros, ProfileImport& result) {
  while (document.FindElement(L"macroinfo")) {
    FileMacro read;
    read.fileId = ParseDecimal(document.GetAttribute(L"macro_id"));
    read.macro.name = document.GetAttribute(L"name");
    const FilePlayback playback = ReadPlayback(document.GetAttribute(L"times"), document.GetAttribute(L"type"),
                                               document.GetAttribute(L"delaytime"));
    read.macro.play_times = playback.times;
    read.macro.delay_type = playback.delayType;
    read.macro.delay_time = playback.delayTime;
    document.EnterElement();
    if (document.FindElement(L"macroitems")) {
      document.EnterElement();
      if (!ReadMacroItems(document, kMaxImportedMacroEvents, read.events)) {
        result.limit = ImportLimit::TooManyEvents;
        result.refusal.failure = ImportFailure::BrokenRule;
        result.refusal.ruleText = ImportLimitText(ImportLimit::TooManyEvents, true);
        result.refusal.itemText = kMacroItemText;
        result.refusal.item = FitName(read.macro.name);
        return false;
      }
      document.LeaveElement();
    }
    document.LeaveElement();
    // A macro played by two keys is in the file twice; the second copy
    // would only be an orphan nobody plays.
    bool seen = false;
    for (const FileMacro& earlier : macros) seen = seen || earlier.fileId == read.fileId;
    if (seen) continue;
    const RuleResult checked = CheckMacroPlayback(read.macro, read.events);
    if (!checked.Ok()) {
      result.refusal = Broken(checked, kMacroItemText, FitName(read.macro.name));
      return false;
    }
    // A delay the keyboard cannot carry is stored as the nearest it can.
    CarryDelays(read.macro, read.events);
    macros.push_back(std::move(read));
  }
  return true;
}

}  // namespace

ExportResult ExportProfile(SettingsStore& store, const std::wstring& path, int profileId,
                           const std::wstring& profileName, int* saveError, XmlDocument::Existing existing) {
  if (profileId <= 0) {
    return ExportResult::NothingSelected;
  }
  std::vector<KeyAssignment> assignments;
  std::vector<ExportedMacro> macros;
  std::vector<ActivationRule> programs;
  {
    // One snapshot: the worker cannot change the profile between the reads.
    // A store that may only be read takes no write transaction, and none
    // of its own writes can come between the reads.
    std::optional<SQLiteAutoTransaction> transaction;
    if (store.IsWritable()) {
      transaction.emplace(&store);
      if (transaction->Failed()) return ExportResult::ReadFailed;
    }
    store.DbListKeyAssignments(profileId, 0, assignments);
    for (const KeyAssignment& a : assignments) {
      if (a.macro_type != AssignmentType::Macro) {
        continue;
      }
      // A macro that is gone cannot be carried; writing it as an empty
      // macro would add a nameless one wherever the file is imported.
      ExportedMacro exported;
      if (store.DbGetMacro(a.macro_value, exported.macro)) {
        store.DbListMacroEvents(a.macro_value, exported.events);
        macros.push_back(std::move(exported));
      }
    }
    // The programs that activate the profile travel with it, so that a
    // shared game profile still comes up with its game.
    for (const ActivationRule& rule : ActivationRules(store).ListOf(profileId)) programs.push_back(rule);
    if (transaction && !transaction->End()) {
      return ExportResult::ReadFailed;
    }
  }

  XmlDocument document;
  document.SetText(kExchangeDeclaration);
  document.AddElement(L"profile");
  document.EnterElement();
  document.AddElement(L"profileinfo");
  document.SetAttribute(L"name", profileName);
  document.AddElement(L"keyitems");
  document.EnterElement();
  for (const KeyAssignment& a : assignments) {
    AddKeyItem(document, a);
  }
  document.LeaveElement();
  for (const ExportedMacro& exported : macros) {
    AddMacroInfo(document, exported);
  }
  // Last, and only when there is something to say: readers that search
  // forward for the elements above never meet it, and a profile without
  // programs is written exactly as before.
  if (!programs.empty()) {
    document.AddElement(L"activation");
    document.EnterElement();
    for (const ActivationRule& rule : programs) {
      document.AddElement(L"program");
      document.SetAttribute(L"name", rule.application);
      document.SetAttribute(L"enabled", rule.enabled ? 1 : 0);
    }
    document.LeaveElement();
  }
  document.LeaveElement();
  if (document.SaveFile(path, existing)) return ExportResult::Saved;
  if (saveError != nullptr) *saveError = document.FileError();
  return ExportResult::SaveFailed;
}

namespace {

// The program, address or text such a key uses is not in the file, and the
// id it carries names a row of the exporting store.
bool LeftOutOnImport(const KeyAssignment& a) {
  return KeyAssignmentRules::IsSoftwareAction(a.macro_type) && a.fn_layer == 0;
}

}  // namespace

int KeysLeftOutOnImport(const std::wstring& path) {
  if (CheckImportFile(path, kMaxProfileFileBytes) != ImportFailure::None) return 0;
  XmlDocument document;
  if (!document.LoadFile(path) || !document.FindElement(L"profile")) return 0;
  // Found as the import finds them.
  document.EnterElement();
  document.FindElement(L"profileinfo");
  int count = 0;
  if (document.FindElement(L"keyitems")) {
    document.EnterElement();
    while (document.FindElement(L"item")) {
      if (LeftOutOnImport(ReadKeyItem(document, 0))) ++count;
    }
  }
  return count;
}

namespace {

// Everything a profile file brings, read and checked before the store is
// touched.
struct FileProfile {
  std::vector<KeyAssignment> keys;
  std::vector<FileMacro> macros;
  std::vector<ActivationRule> programs;
};

ProfileImport Refused(ImportFailure failure, ImportLimit limit = ImportLimit::None) {
  ProfileImport result;
  result.limit = limit;
  result.refusal.failure = failure;
  return result;
}

// Reads and checks the file at `path` into `read`; the refusal when it
// cannot be imported (its `refusal.failure` None when it can).
ProfileImport ReadProfileFile(const std::wstring& path, FileProfile& read) {
  const auto refused = [](ImportFailure failure, ImportLimit limit = ImportLimit::None) {
    return Refused(failure, limit);
  };
  std::vector<KeyAssignment>& keys = read.keys;
  std::vector<FileMacro>& macros = read.macros;
  std::vector<ActivationRule>& programs = read.programs;
  // Looked at before reading, so that neither a pipe nor a huge file is read.
  const ImportFailure file = CheckImportFile(path, kMaxProfileFileBytes);
  if (file == ImportFailure::FileTooLarge) return refused(file, ImportLimit::FileTooLarge);
  if (file != ImportFailure::None) return refused(file);
  XmlDocument document;
  if (!document.LoadFile(path) || !document.FindElement(L"profile")) {
    return refused(ImportFailure::NotExchangeFile);
  }
  // Everything is read and checked before the store is touched.  The keys
  // first: a file brings no more macros than they play (one for each key
  // that plays one, as an export writes them, and no more than a profile
  // may hold), which is counted before any macro is read, so that a file
  // stuffed with macros is turned away at once.
  ProfileImport result;
  document.EnterElement();
  document.FindElement(L"profileinfo");
  if (document.FindElement(L"keyitems")) {
    document.EnterElement();
    while (document.FindElement(L"item")) keys.push_back(ReadKeyItem(document, 0));
  }
  int played = 0;
  for (const KeyAssignment& key : keys) played += key.macro_type == AssignmentType::Macro ? 1 : 0;
  played = std::min(played, kMaxMacroAssignments);
  document.ResetPos();
  document.FindElement(L"profile");
  document.EnterElement();
  int brought = 0;
  while (document.FindElement(L"macroinfo")) ++brought;
  if (brought > played) {
    ProfileImport refusal = refused(ImportFailure::TooManyMacros, ImportLimit::TooManyMacros);
    refusal.refusal.brought = brought;
    refusal.refusal.played = played;
    return refusal;
  }

  // Macros may stand before or after `keyitems`: they are read from the
  // start of the root again.
  document.ResetPos();
  document.FindElement(L"profile");
  document.EnterElement();
  if (!ReadMacros(document, macros, result)) return result;

  // The programs that activate the profile: kept only when their names
  // pass the rules' check; one another profile holds already stays with it.
  document.ResetPos();
  document.FindElement(L"profile");
  document.EnterElement();
  if (document.FindElement(L"activation")) {
    document.EnterElement();
    while (document.FindElement(L"program") && programs.size() < kMaxImportedPrograms) {
      ActivationRule rule;
      rule.application = ActivationRules::Tidy(document.GetAttribute(L"name"));
      rule.enabled = document.GetAttribute(L"enabled") != L"0";
      if (ActivationRules::Check(rule.application) == ApplicationProblem::None) programs.push_back(rule);
    }
  }
  return result;
}

}  // namespace

ProfileImport CheckProfileFile(const std::wstring& path) {
  FileProfile read;
  return ReadProfileFile(path, read);
}

ProfileImport ImportProfile(SettingsStore& store, const std::wstring& path, const ImportNaming& naming) {
  const auto refused = [](ImportFailure failure, ImportLimit limit = ImportLimit::None) {
    return Refused(failure, limit);
  };
  FileProfile read;
  ProfileImport result = ReadProfileFile(path, read);
  if (result.refusal.failure != ImportFailure::None) return result;
  std::vector<KeyAssignment>& keys = read.keys;
  std::vector<FileMacro>& macros = read.macros;
  const std::vector<ActivationRule>& programs = read.programs;

  // Everything the import stores goes in one transaction: a file that
  // breaks a rule or fails half-way leaves the store as it was.
  SQLiteAutoTransaction transaction(&store);
  if (transaction.Failed()) return refused(ImportFailure::StoreFailed);
  const auto fail = [&transaction](ProfileImport refusal) {
    transaction.Fail();
    return refusal;
  };
  // Counted inside the transaction, so that no other program adds one
  // between the count and the insert.
  std::vector<Profile> profiles;
  store.DbListProfiles(profiles);
  if (profiles.size() >= static_cast<std::size_t>(kMaxProfiles)) {
    return fail(refused(ImportFailure::TooManyProfiles, ImportLimit::TooManyProfiles));
  }
  result.name = naming.profileName ? naming.profileName(NameFromFileName(path)) : FitName(NameFromFileName(path));
  result.profile = store.DbAddProfile({0, result.name, L"", 0, 0});
  if (result.profile <= 0) return fail(refused(ImportFailure::StoreFailed));

  // Every macro of the file is added as a new one: the keys of a shared
  // profile play what its author recorded, never a macro of this store that
  // happens to have the same name or id.
  std::map<int, int> mapped;
  std::map<int, std::wstring> names;
  for (FileMacro& read : macros) {
    read.macro.macro_id = 0;
    read.macro.link_count = 0;
    read.macro.name = naming.macroName ? naming.macroName(read.macro.name) : FitName(read.macro.name);
    const int id = store.DbInsertMacro(read.macro);
    if (id <= 0 || !StoreMacroEvents(store, id, read.events)) return fail(refused(ImportFailure::StoreFailed));
    mapped[read.fileId] = id;
    names[read.fileId] = read.macro.name;
    result.macros.push_back({id, read.macro.name});
  }

  KeyAssignmentRules rules(store);
  for (KeyAssignment& a : keys) {
    a.profile = result.profile;
    const std::wstring item = KeyName(a.key_code);
    if (LeftOutOnImport(a)) {
      // The program, address or text such a key uses is not in the file,
      // and the id it carries names a row of the exporting store: the key
      // is left as it is rather than bound to whatever this store holds.
      ++result.leftOut;
      continue;
    }
    if (a.macro_type == AssignmentType::Macro) {
      const auto found = mapped.find(a.macro_value);
      if (found == mapped.end()) {
        ProfileImport refusal = refused(ImportFailure::BrokenRule);
        refusal.refusal = Broken(RuleResult::Refused(kMissingMacroText, 0), kKeyItemText, item);
        return fail(refusal);
      }
      a.macro_desc = names[a.macro_value];
      a.macro_value = found->second;
    }
    const RuleResult assigned = rules.AssignFromFile(a);
    if (transaction.Failed()) return fail(refused(ImportFailure::StoreFailed));
    if (!assigned.Ok()) {
      ProfileImport refusal = refused(assigned.outcome == RuleOutcome::Failed ? ImportFailure::StoreFailed
                                                                              : ImportFailure::BrokenRule);
      if (assigned.outcome != RuleOutcome::Failed) refusal.refusal = Broken(assigned, kKeyItemText, item);
      return fail(refusal);
    }
  }
  if (!programs.empty()) {
    ActivationRules activation(store);
    for (const ActivationRule& rule : programs) {
      if (activation.Add(result.profile, rule.application, rule.enabled).outcome == RuleOutcome::Failed) {
        return fail(refused(ImportFailure::StoreFailed));
      }
    }
  }
  store.DbSetCurrentProfile(result.profile);
  if (!transaction.End()) return refused(ImportFailure::StoreFailed);
  result.imported = true;
  return result;
}
