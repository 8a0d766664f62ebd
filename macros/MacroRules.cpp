#include "macros/MacroRules.h"

#include <algorithm>

#include "model/MacroDelays.h"
#include "device/ProtocolFamily.h"
#include "model/AssignmentType.h"
#include "model/NameRules.h"
#include "store/NameRefusal.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kDefaultFixedDelay = 10;

// A change counts only once committed; a refusal changed nothing.
RuleResult Finish(SQLiteAutoTransaction& transaction, RuleResult result) {
  const bool committed = transaction.End();
  if (result.Ok() && !committed) return RuleResult::Failed();
  return result;
}

}  // namespace

int MaxMacroEvents(int deviceType) {
  return TraitsOfDeviceType(deviceType).maxMacroEvents;
}

int CountContentEvents(const std::vector<MacroEvent>& events) {
  return static_cast<int>(std::count_if(events.begin(), events.end(),
                                        [](const MacroEvent& e) { return e.type != MacroEventType::NotCounted; }));
}

int ClampPlayTimes(int times) { return std::clamp(times, kMinPlayTimes, kMaxPlayTimes); }

MacroRules::MacroRules(SettingsStore& store, MacroNaming naming, std::vector<std::wstring> blockedWords)
    : m_store(store), m_naming(std::move(naming)), m_blockedWords(std::move(blockedWords)) {
  // Names are stored; one made from a missing text (" 1") would stay after
  // the texts are mended.
  if (m_naming.macroWord.empty()) m_naming.macroWord = kDefaultMacroWord;
}

std::vector<Macro> MacroRules::LoadMacros() {
  std::vector<Macro> macros;
  m_store.DbListMacros(macros);
  return macros;
}

std::wstring MacroRules::DisplayName(const Macro& macro) const {
  return MacroDisplayName(macro.name, m_naming.languageId, m_naming.macroWord);
}

bool MacroRules::Find(int macroId, Macro& macro) const { return m_store.DbGetMacro(macroId, macro); }

std::vector<MacroEvent> MacroRules::Events(int macroId) const {
  std::vector<MacroEvent> events;
  m_store.DbListMacroEvents(macroId, events);
  return events;
}

MacroImport MacroRules::Import(const std::wstring& path) {
  ImportNaming naming;
  naming.macroName = [this](const std::wstring& wanted) { return ImportedName(wanted); };
  return ImportMacro(m_store, path, naming);
}

ExportResult MacroRules::Export(const std::wstring& path, int macroId, int* saveError) {
  return ExportMacro(m_store, path, macroId, saveError);
}

std::vector<std::wstring> MacroRules::ShownNames() {
  std::vector<std::wstring> names;
  for (const auto& macro : LoadMacros()) names.push_back(DisplayName(macro));
  return names;
}

std::vector<std::wstring> MacroRules::TakenNames(int except) {
  std::vector<std::wstring> names;
  for (const auto& macro : LoadMacros()) {
    if (macro.macro_id == except) continue;
    names.push_back(macro.name);
    names.push_back(DisplayName(macro));
  }
  return names;
}

RuleResult MacroRules::CheckGivenName(const std::wstring& name, int except) {
  Macro shown;
  shown.name = name;
  return NameRefusal(CheckName(name, DisplayName(shown), m_blockedWords, TakenNames(except)), kBlockedWordText);
}

std::wstring MacroRules::ImportedName(const std::wstring& wanted) { return UniqueName(wanted, TakenNames(0)); }

RuleResult MacroRules::AddMacro(const std::wstring& given) {
  // No name at all asks for a made one; a name of spaces is an empty name.
  const std::wstring name = given.empty() ? given : TrimName(given);
  // The name is checked or chosen in the transaction that stores it, so a
  // second program cannot take it in between.
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  if (!given.empty()) {
    const RuleResult check = CheckGivenName(name, 0);
    if (!check.Ok()) return Finish(transaction, check);
  }
  const std::wstring chosen = given.empty() ? MakeUniqueName(m_naming.macroWord, ShownNames()) : name;
  const int id = m_store.DbAddMacro(chosen);
  return Finish(transaction, id > 0 ? RuleResult::Done(id) : RuleResult::Failed());
}

RuleResult MacroRules::RenameMacro(int macroId, const std::wstring& given) {
  const std::wstring name = TrimName(given);
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  Macro macro;
  if (!m_store.DbGetMacro(macroId, macro)) return Finish(transaction, RuleResult::NotFound());
  const RuleResult check = CheckGivenName(name, macroId);
  if (!check.Ok()) return Finish(transaction, check);
  // The key tips follow the name in the same transaction.
  if (!m_store.DbRenameMacro(macroId, name) || !m_store.DbRenameMacroAssignments(macroId, name)) {
    transaction.Fail();
    return Finish(transaction, RuleResult::Failed());
  }
  return Finish(transaction, RuleResult::Done(macroId));
}

RuleResult MacroRules::CopyMacro(int macroId) {
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  Macro source;
  if (macroId <= 0 || !m_store.DbGetMacro(macroId, source)) return Finish(transaction, RuleResult::NotFound());
  Macro copy = source;
  // The source's name gives way to " - N", so that the copy's name fits.
  copy.name = MakeUniqueName(FitName(source.name.substr(0, kMaxNameLength - 7)) + L" -", ShownNames());
  const int id = m_store.DbInsertMacro(copy);
  if (id <= 0) return Finish(transaction, RuleResult::Failed());
  std::vector<MacroEvent> events;
  m_store.DbListMacroEvents(macroId, events);
  for (auto& event : events) event.macro_id = id;
  // The copy and its events are stored together or not at all.
  if (!events.empty() && !m_store.DbAddMacroEvents(events)) {
    transaction.Fail();
    return Finish(transaction, RuleResult::Failed());
  }
  return Finish(transaction, RuleResult::Done(id));
}

RuleResult MacroRules::DeleteMacro(int macroId) {
  Macro macro;
  if (macroId <= 0 || !m_store.DbGetMacro(macroId, macro)) return RuleResult::NotFound();
  return m_store.DbDeleteMacro(macroId) ? RuleResult::Done(macroId) : RuleResult::Failed();
}

std::vector<MacroKeyUse> MacroRules::KeysPlaying(int macroId) {
  std::vector<MacroKeyUse> uses;
  std::vector<Profile> profiles;
  m_store.DbListProfiles(profiles);
  for (const Profile& profile : profiles) {
    std::vector<KeyAssignment> assignments;
    m_store.DbListKeyAssignments(profile.profile, 0, assignments);
    for (const KeyAssignment& assignment : assignments) {
      if (assignment.macro_type == AssignmentType::Macro && assignment.macro_value == macroId) {
        uses.push_back({profile.profile, assignment.key_code});
      }
    }
  }
  return uses;
}

namespace {

// The options a delay choice stores: the fixed delay only with a fixed
// delay type, within 31 s and carried by every keyboard.
void ApplyDelayChoice(Macro& macro, int delayType, int fixedDelay) {
  macro.delay_type = std::clamp(delayType, DelayType::Recorded, DelayType::Fixed);
  macro.delay_time = macro.delay_type == DelayType::Fixed
                         ? CarriedFixedDelay(std::clamp(fixedDelay, 0, kMaxRecordedDelay))
                         : kDefaultFixedDelay;
}

}  // namespace

template <typename Change>
RuleResult MacroRules::ChangePlayback(int macroId, Change change) {
  // Read and written in one transaction, so that a change another program
  // makes in between is not overwritten with what was read.
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  Macro macro;
  if (!m_store.DbGetMacro(macroId, macro)) return Finish(transaction, RuleResult::NotFound());
  change(macro);
  if (!m_store.DbUpdateMacroPlayback(macro)) {
    transaction.Fail();
    return Finish(transaction, RuleResult::Failed());
  }
  return Finish(transaction, RuleResult::Done(macroId));
}

RuleResult MacroRules::SetPlayback(int macroId, int times, int delayType, int fixedDelay) {
  return ChangePlayback(macroId, [&](Macro& macro) {
    macro.play_times = ClampPlayTimes(times);
    ApplyDelayChoice(macro, delayType, fixedDelay);
  });
}

RuleResult MacroRules::SetPlayTimes(int macroId, int times) {
  return ChangePlayback(macroId, [&](Macro& macro) { macro.play_times = ClampPlayTimes(times); });
}

RuleResult MacroRules::SetDelayChoice(int macroId, int delayType, int fixedDelay) {
  return ChangePlayback(macroId, [&](Macro& macro) { ApplyDelayChoice(macro, delayType, fixedDelay); });
}

RuleResult MacroRules::SaveEvents(int macroId, std::vector<MacroEvent> events, int deviceType) {
  const int keyEvents = CountContentEvents(events);
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  Macro macro;
  if (!m_store.DbGetMacro(macroId, macro)) return Finish(transaction, RuleResult::NotFound());
  if (keyEvents > MaxMacroEvents(deviceType)) return Finish(transaction, RuleResult::Refused(0, 0));
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].macro_id = macroId;
    events[i].record_index = static_cast<int>(i);
    events[i].delay_time = CarriedDelay(events[i].type, std::clamp(events[i].delay_time, 0, kMaxRecordedDelay));
  }
  const bool stored = m_store.DbReplaceMacroEvents(macroId, events);
  return Finish(transaction, stored ? RuleResult::Done(macroId) : RuleResult::Failed());
}
