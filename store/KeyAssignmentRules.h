#pragma once
// The rules of key assignments, shared by the custom key page and the
// command-line tool: every assignment is made on Fn layer 0 of a profile;
// the Fn key cannot be assigned; at most 12 function-list assignments and,
// independently, 12 macro-or-shortcut assignments per profile; a macro
// without key events cannot be assigned.  Each change is stored at once,
// in the write transaction that checked the limits (so they hold with
// several programs on one store); sending it is the caller's
// (WriteKeyAssignments, after setting SingleKeyPending and the current key).
// Thread rules: as SettingsStore.
#include <string>
#include <vector>

#include "model/AssignmentType.h"
#include "model/Records.h"
#include "store/RuleResult.h"

class SettingsStore;

constexpr int kFnKeyCode = 0xAF;
constexpr int kMaxFunctionAssignments = 12;
constexpr int kMaxMacroAssignments = 12;
constexpr int kShortcutCount = 15;

// The messages of the refusals only a file can run into (the window and
// the command line cannot even ask for these), as language text ids.
constexpr int kOtherLayerText = 1210;
constexpr int kUnknownFunctionText = 1212;
constexpr int kFnKeyText = 1215;
constexpr int kNoSuchKeyText = 1216;

class KeyAssignmentRules {
 public:
  explicit KeyAssignmentRules(SettingsStore& store) : m_store(store) {}

  // A function-list entry: type 2 below code 500, type 12 from 500 on.
  RuleResult AssignFunction(int profile, int keyCode, int value, int value2, int value3,
                            const std::wstring& description);
  RuleResult AssignMacro(int profile, int keyCode, int macroId, const std::wstring& description);
  RuleResult AssignShortcut(int profile, int keyCode, int number, const std::wstring& description);
  RuleResult DisableKey(int profile, int keyCode, const std::wstring& description);
  // A software action (type 8 start program, 9 open address, 10 type text,
  // 11 switch the shown profile): its row is added first and the key then
  // carries the row's id, both in one transaction.  `desc` is the address
  // or text, `param` the program or the profile id in decimal.  The
  // result's id is the action's id.
  RuleResult AssignSoftwareAction(int profile, int keyCode, int type, const std::wstring& desc,
                                  const std::wstring& param, const std::wstring& tip);
  // The check AssignSoftwareAction makes before it stores anything, for a
  // door that wants the answer before it asks: Done, or the refusal of a
  // value with control or direction characters, too long, or an address
  // that is not http, https or mailto (model/ActionValue).  Pure.
  static RuleResult CheckSoftwareAction(int type, const std::wstring& desc, const std::wstring& param,
                                        const std::wstring& tip);
  // The word scripts see for an assignment type ("function", "macro" ...).
  static const char* TypeWord(int type);
  static bool IsSoftwareAction(int type) {
    return type >= AssignmentType::StartProgram && type <= AssignmentType::SwitchProfile;
  }
  // One key item of a profile file, through the same checks and limits as
  // the operations above, run inside the caller's transaction (the import
  // checks every item of a file in one).  A macro item must already carry
  // the id of a macro in the store.  Refused, with a message that fits a
  // file, for another Fn layer, a code that names no key, the Fn key, a
  // type this program does not make, and software actions (their program,
  // address or text is not in the file; the caller leaves them out).  An
  // item of type 0 with no values assigns nothing.
  RuleResult AssignFromFile(const KeyAssignment& item);
  // Removes the key's assignment: the key does its default again.
  RuleResult RestoreKey(int profile, int keyCode);
  // Removes every assignment of the profile: each key does its default.
  RuleResult RestoreAllKeys(int profile);
  // The key's stored assignment on Fn layer 0; false when it has none.
  bool Find(int profile, int keyCode, KeyAssignment& assignment) const;
  // Every stored assignment of the profile's Fn layer 0.
  std::vector<KeyAssignment> Assignments(int profile) const;
  // Whether the profile has room for one more macro or numbered function
  // (asked before the user is offered the choice; AssignMacro and
  // AssignShortcut check again when storing).
  RuleResult CheckMacroRoom(int profile);

 private:
  int CountAssignments(int profile, int typeA, int typeB);
  // The checks and the change, run inside the caller's transaction.
  RuleResult CheckedFunction(int profile, int keyCode, int value, int value2, int value3,
                             const std::wstring& description);
  RuleResult CheckedMacro(int profile, int keyCode, int macroId, const std::wstring& description);
  RuleResult Store(int profile, int keyCode, int type, int value, int value2, int value3,
                   const std::wstring& description);

  RuleResult CheckedFileItem(const KeyAssignment& item);

  SettingsStore& m_store;
  // While AssignFromFile runs: the file's item, whose layout fields Store
  // keeps.
  const KeyAssignment* m_fileItem = nullptr;
};
