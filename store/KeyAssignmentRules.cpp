#include "store/KeyAssignmentRules.h"

#include <vector>

#include "model/AssignmentType.h"
#include "store/ActionRefusal.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kFnLayer = 0;
constexpr int kNoKeyText = 365;
constexpr int kNoKeyTitle = 366;
constexpr int kFunctionLimitText = 367;
constexpr int kFunctionLimitTitle = 368;
constexpr int kMacroLimitText = 363;
constexpr int kMacroLimitTitle = 364;
constexpr int kEmptyMacroText = 293;
constexpr int kEmptyMacroTitle = 206;
constexpr int kFirstHighFunctionCode = 500;

bool AssignableKey(int keyCode) { return keyCode > 0 && keyCode != kFnKeyCode; }

// A change counts only once committed; a refusal changed nothing.
RuleResult Finish(SQLiteAutoTransaction& transaction, RuleResult result) {
  const bool committed = transaction.End();
  if (result.Ok() && !committed) return RuleResult::Failed();
  return result;
}

}  // namespace

int KeyAssignmentRules::CountAssignments(int profile, int typeA, int typeB) {
  std::vector<KeyAssignment> assignments;
  m_store.DbListKeyAssignments(profile, kFnLayer, assignments);
  int count = 0;
  for (const auto& a : assignments) count += a.macro_type == typeA || a.macro_type == typeB;
  return count;
}

RuleResult KeyAssignmentRules::Store(int profile, int keyCode, int type, int value, int value2, int value3,
                                     const std::wstring& description) {
  KeyAssignment assignment;
  assignment.profile = profile;
  assignment.fn_layer = kFnLayer;
  assignment.key_code = keyCode;
  assignment.macro_type = type;
  assignment.macro_value = value;
  assignment.macro_value2 = value2;
  assignment.macro_value3 = value3;
  assignment.macro_desc = description;
  // A file's item keeps the layout fields it carries, so that a profile
  // exported again gives the same file.
  if (m_fileItem) {
    assignment.layout_value = m_fileItem->layout_value;
    assignment.layout_desc = m_fileItem->layout_desc;
  }
  const int id = m_store.DbSaveKeyAssignment(assignment);
  // Nothing is added for an assignment without values: that is a restore.
  if (id > 0 || (value == 0 && value2 == 0)) return RuleResult::Done(id);
  return RuleResult::Failed();
}

RuleResult KeyAssignmentRules::AssignFunction(int profile, int keyCode, int value, int value2, int value3,
                                              const std::wstring& description) {
  if (!AssignableKey(keyCode)) return RuleResult::Refused(kNoKeyText, kNoKeyTitle);
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  return Finish(transaction, CheckedFunction(profile, keyCode, value, value2, value3, description));
}

RuleResult KeyAssignmentRules::CheckedFunction(int profile, int keyCode, int value, int value2, int value3,
                                               const std::wstring& description) {
  if (CountAssignments(profile, AssignmentType::Function, AssignmentType::HighFunction) >=
      kMaxFunctionAssignments) {
    return RuleResult::LimitReached(kFunctionLimitText, kFunctionLimitTitle);
  }
  const int type = value < kFirstHighFunctionCode ? AssignmentType::Function : AssignmentType::HighFunction;
  return Store(profile, keyCode, type, value, value2, value3, description);
}

RuleResult KeyAssignmentRules::AssignMacro(int profile, int keyCode, int macroId, const std::wstring& description) {
  if (!AssignableKey(keyCode)) return RuleResult::Refused(kNoKeyText, kNoKeyTitle);
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  return Finish(transaction, CheckedMacro(profile, keyCode, macroId, description));
}

RuleResult KeyAssignmentRules::CheckedMacro(int profile, int keyCode, int macroId, const std::wstring& description) {
  if (CountAssignments(profile, AssignmentType::Macro, AssignmentType::Shortcut) >= kMaxMacroAssignments) {
    return RuleResult::LimitReached(kMacroLimitText, kMacroLimitTitle);
  }
  Macro macro;
  if (!m_store.DbGetMacro(macroId, macro)) return RuleResult::NotFound();
  if (m_store.DbCountMacroKeyEvents(macroId) == 0) return RuleResult::Refused(kEmptyMacroText, kEmptyMacroTitle);
  return Store(profile, keyCode, AssignmentType::Macro, macroId, 0, 0, description);
}

RuleResult KeyAssignmentRules::AssignShortcut(int profile, int keyCode, int number, const std::wstring& description) {
  if (!AssignableKey(keyCode)) return RuleResult::Refused(kNoKeyText, kNoKeyTitle);
  if (number < 1 || number > kShortcutCount) return RuleResult::NotFound();
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  if (CountAssignments(profile, AssignmentType::Macro, AssignmentType::Shortcut) >= kMaxMacroAssignments) {
    return Finish(transaction, RuleResult::LimitReached(kMacroLimitText, kMacroLimitTitle));
  }
  return Finish(transaction, Store(profile, keyCode, AssignmentType::Shortcut, number, 0, 0, description));
}

RuleResult KeyAssignmentRules::CheckSoftwareAction(int type, const std::wstring& desc, const std::wstring& param,
                                                  const std::wstring& tip) {
  // The value the user gave is the program (param) or the address or text
  // (desc); the profile a switch names is a number the door looked up.
  ActionValueProblem problem = ActionValueProblem::None;
  switch (type) {
    case AssignmentType::StartProgram: problem = CheckActionValue(ActionKind::Program, param); break;
    case AssignmentType::OpenAddress: problem = CheckActionValue(ActionKind::Address, desc); break;
    case AssignmentType::TypeText: problem = CheckActionValue(ActionKind::Text, desc); break;
    default: problem = CheckActionValue(ActionKind::Other, param); break;
  }
  // The key's tip shows the value and travels in exchange files.
  if (problem == ActionValueProblem::None && !tip.empty()) problem = CheckActionValue(ActionKind::Other, tip);
  return ActionRefusal(problem);
}

RuleResult KeyAssignmentRules::AssignSoftwareAction(int profile, int keyCode, int type, const std::wstring& desc,
                                                    const std::wstring& param, const std::wstring& tip) {
  if (!AssignableKey(keyCode)) return RuleResult::Refused(kNoKeyText, kNoKeyTitle);
  if (!IsSoftwareAction(type)) return RuleResult::NotFound();
  if (const RuleResult checked = CheckSoftwareAction(type, desc, param, tip); !checked.Ok()) return checked;
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  const int action = m_store.DbAddKeyOtherData(desc, param, type);
  if (action <= 0) return Finish(transaction, RuleResult::Failed());
  RuleResult stored = Store(profile, keyCode, type, action, 0, 0, tip);
  if (stored.Ok()) stored.id = action;
  return Finish(transaction, stored);
}

RuleResult KeyAssignmentRules::DisableKey(int profile, int keyCode, const std::wstring& description) {
  if (!AssignableKey(keyCode)) return RuleResult::Refused(kNoKeyText, kNoKeyTitle);
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  return Finish(transaction, Store(profile, keyCode, AssignmentType::Disabled, 1, 0, 0, description));
}

RuleResult KeyAssignmentRules::RestoreKey(int profile, int keyCode) {
  if (!AssignableKey(keyCode)) return RuleResult::Refused(kNoKeyText, kNoKeyTitle);
  // A restore adds no row, so only the transaction tells whether the
  // store took it.
  SQLiteAutoTransaction transaction(&m_store);
  if (transaction.Failed()) return RuleResult::Failed();
  return Finish(transaction, Store(profile, keyCode, AssignmentType::None, 0, 0, 0, {}));
}

RuleResult KeyAssignmentRules::RestoreAllKeys(int profile) {
  return m_store.DbDeleteProfileAssignments(profile) ? RuleResult::Done(profile) : RuleResult::Failed();
}

bool KeyAssignmentRules::Find(int profile, int keyCode, KeyAssignment& assignment) const {
  return m_store.DbGetKeyAssignment(profile, 0, keyCode, assignment);
}

std::vector<KeyAssignment> KeyAssignmentRules::Assignments(int profile) const {
  std::vector<KeyAssignment> assignments;
  m_store.DbListKeyAssignments(profile, 0, assignments);
  return assignments;
}

RuleResult KeyAssignmentRules::AssignFromFile(const KeyAssignment& item) {
  m_fileItem = &item;
  const RuleResult result = CheckedFileItem(item);
  m_fileItem = nullptr;
  return result;
}

RuleResult KeyAssignmentRules::CheckedFileItem(const KeyAssignment& item) {
  constexpr int kLastKeyCode = 0xFF;
  const int profile = item.profile;
  const int key = item.key_code;
  if (item.fn_layer != kFnLayer) return RuleResult::Refused(kOtherLayerText, kNoKeyTitle);
  if (key <= 0 || key > kLastKeyCode) return RuleResult::Refused(kNoSuchKeyText, kNoKeyTitle);
  if (key == kFnKeyCode) return RuleResult::Refused(kFnKeyText, kNoKeyTitle);
  // An item without values assigns nothing (as the store takes it), of
  // whatever type; it restores the key should the file name it twice.
  if (item.macro_value == 0 && item.macro_value2 == 0) return Store(profile, key, AssignmentType::None, 0, 0, 0, {});
  switch (item.macro_type) {
    case AssignmentType::Disabled:
      return Store(profile, key, AssignmentType::Disabled, 1, 0, 0, item.macro_desc);
    case AssignmentType::Function:
    case AssignmentType::HighFunction:
      if (item.macro_value <= 0) break;
      return CheckedFunction(profile, key, item.macro_value, item.macro_value2, item.macro_value3, item.macro_desc);
    case AssignmentType::Macro:
      return CheckedMacro(profile, key, item.macro_value, item.macro_desc);
    case AssignmentType::Shortcut:
      if (item.macro_value < 1 || item.macro_value > kShortcutCount) break;
      if (CountAssignments(profile, AssignmentType::Macro, AssignmentType::Shortcut) >= kMaxMacroAssignments) {
        return RuleResult::Refused(kMacroLimitText, kMacroLimitTitle);
      }
      return Store(profile, key, AssignmentType::Shortcut, item.macro_value, 0, 0, item.macro_desc);
    default:
      break;
  }
  return RuleResult::Refused(kUnknownFunctionText, kNoKeyTitle);
}

RuleResult KeyAssignmentRules::CheckMacroRoom(int profile) {
  if (CountAssignments(profile, AssignmentType::Macro, AssignmentType::Shortcut) >= kMaxMacroAssignments) {
    return RuleResult::LimitReached(kMacroLimitText, kMacroLimitTitle);
  }
  return RuleResult::Done(profile);
}

const char* KeyAssignmentRules::TypeWord(int type) {
  switch (type) {
    case AssignmentType::Disabled:
      return "disabled";
    case AssignmentType::Function:
    case AssignmentType::HighFunction:
      return "function";
    case AssignmentType::Macro:
      return "macro";
    case AssignmentType::Mouse:
      return "mouse";
    case AssignmentType::Media:
      return "media";
    case AssignmentType::Shortcut:
      return "shortcut";
    case AssignmentType::StartProgram:
      return "program";
    case AssignmentType::OpenAddress:
      return "web-address";
    case AssignmentType::TypeText:
      return "text";
    case AssignmentType::SwitchProfile:
      return "profile-switch";
    default:
      return "other";
  }
}
