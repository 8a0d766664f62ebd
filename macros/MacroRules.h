#pragma once
// The rules of the macro list, shared by the macro page and the
// command-line tool: generated names, refused names, copies with their
// events, play options clamped to what the keyboard can play, and the
// event limit of the device's protocol.  Every change is stored at once;
// the keyboard hears of macros with the next WriteKeyAssignments.
// Thread rules: as SettingsStore.
#include <string>
#include <vector>

#include "store/MacroFile.h"
#include "store/MacroPlayback.h"
#include "model/Records.h"
#include "store/RuleResult.h"

class SettingsStore;

constexpr int kMaxMacroEvents = 80;
constexpr int kMaxMacroEventsSignature = 60;  // device types 300-399

// The `type` of a stored macro event.
namespace MacroEventType {
constexpr int Other = 0;
constexpr int NotCounted = 1;  // not a key event; never counts against the maximum
constexpr int Press = 2;
constexpr int Release = 3;
}  // namespace MacroEventType

// The events of a macro that count against its maximum.
int CountContentEvents(const std::vector<MacroEvent>& events);

// The number of key events a macro may hold on a keyboard of `deviceType`.
int MaxMacroEvents(int deviceType);
int ClampPlayTimes(int times);

struct MacroNaming {
  int languageId = 1033;
  std::wstring macroWord;  // text 331; empty stands for kDefaultMacroWord
};

// The word of generated names when the language gives none.
inline constexpr wchar_t kDefaultMacroWord[] = L"Macro";

// A key that plays a macro, in one profile.
struct MacroKeyUse {
  int profile = 0;
  int keyCode = 0;
};

class MacroRules {
 public:
  MacroRules(SettingsStore& store, MacroNaming naming, std::vector<std::wstring> blockedWords);

  std::vector<Macro> LoadMacros();
  std::wstring DisplayName(const Macro& macro) const;
  // The stored macro; false when there is none of that id.
  bool Find(int macroId, Macro& macro) const;
  // The macro's stored events in order (none for an unknown macro).
  std::vector<MacroEvent> Events(int macroId) const;

  // `name` empty: a generated unique name over the shown names.  A given
  // name passes CheckName (NameRules) or is refused with its message.
  RuleResult AddMacro(const std::wstring& name = {});
  // Also renames the key tips of every key that plays the macro.  Refused
  // with a message unless the name passes CheckName against the others.
  RuleResult RenameMacro(int macroId, const std::wstring& name);
  // The name an imported macro gets for `wanted` (its file's name, or the
  // name a profile file gives it): fitted and made unique with " - 2",
  // " - 3" ... over the other macros.  Call it inside the import's
  // transaction, so that macros imported together differ too.
  std::wstring ImportedName(const std::wstring& wanted);
  // The copy is named "<stored name> - N" and gets every event in order.
  RuleResult CopyMacro(int macroId);
  // Removes the macro, its events and every key assignment that plays it.
  RuleResult DeleteMacro(int macroId);
  // Every key that plays the macro, profile by profile in store order (the
  // keys a delete takes it from).
  std::vector<MacroKeyUse> KeysPlaying(int macroId);
  // Times are clamped to 1-99; the fixed delay is kept only for a fixed
  // delay type (the page proposes 10 ms otherwise), capped at 31 s and made
  // a delay the keyboard carries (CarriedFixedDelay).  A file's play
  // options are checked, not clamped, by CheckMacroPlayback
  // (store/MacroPlayback.h).
  RuleResult SetPlayback(int macroId, int times, int delayType, int fixedDelay);
  // One play option alone, as the page stores what the user changed: the
  // other options stay as the store holds them (another program may have
  // changed them since the page showed them).  Limits as SetPlayback.
  RuleResult SetPlayTimes(int macroId, int times);
  RuleResult SetDelayChoice(int macroId, int delayType, int fixedDelay);
  // Replaces the macro's events with `events` in order (record_index from
  // 0); refused beyond the device's event limit, delays capped at 31 s and
  // made delays the keyboard carries (CarriedDelay).
  RuleResult SaveEvents(int macroId, std::vector<MacroEvent> events, int deviceType);

  // A macro file: the imported macro is named through ImportedName, so it
  // differs from every macro the list shows.  Any thread, as the store.
  MacroImport Import(const std::wstring& path);
  // On SaveFailed, `saveError` (when given) receives the errno of the save.
  ExportResult Export(const std::wstring& path, int macroId, int* saveError = nullptr);

 private:
  std::vector<std::wstring> ShownNames();
  // The names of every macro but `except`, as stored and as shown.
  std::vector<std::wstring> TakenNames(int except);
  RuleResult CheckGivenName(const std::wstring& name, int except);
  // Reads the macro, lets `change` set its play options and stores them,
  // in one transaction.
  template <typename Change>
  RuleResult ChangePlayback(int macroId, Change change);

  SettingsStore& m_store;
  MacroNaming m_naming;
  std::vector<std::wstring> m_blockedWords;
};
