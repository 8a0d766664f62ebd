#include "store/MacroFile.h"

#include "model/MacroDelays.h"
#include "model/NameRules.h"
#include "store/MacroItems.h"
#include "store/MacroPlayback.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"
#include "support/XmlDocument.h"

ExportResult ExportMacro(SettingsStore& store, const std::wstring& path, int macroId, int* saveError,
                         XmlDocument::Existing existing) {
  if (macroId <= 0) {
    return ExportResult::NothingSelected;
  }
  Macro macro;
  std::vector<MacroEvent> events;
  {
    // One snapshot: the worker cannot change the macro between the reads.
    SQLiteAutoTransaction transaction(&store);
    if (transaction.Failed() || !store.DbGetMacro(macroId, macro)) {
      return ExportResult::ReadFailed;
    }
    store.DbListMacroEvents(macroId, events);
    if (!transaction.End()) {
      return ExportResult::ReadFailed;
    }
  }

  XmlDocument document;
  document.SetText(kExchangeDeclaration);
  document.AddElement(L"macro");
  document.EnterElement();
  document.AddElement(L"macroinfo");
  document.SetAttribute(L"name", macro.name);
  document.SetAttribute(L"times", macro.play_times);
  document.SetAttribute(L"type", macro.delay_type);
  document.SetAttribute(L"delaytime", macro.delay_time);
  document.AddElement(L"macroitems");
  document.EnterElement();
  AddMacroItems(document, events);
  document.LeaveElement();
  document.LeaveElement();
  if (document.SaveFile(path, existing)) return ExportResult::Saved;
  if (saveError != nullptr) *saveError = document.FileError();
  return ExportResult::SaveFailed;
}

MacroImport ImportMacro(SettingsStore& store, const std::wstring& path, const ImportNaming& naming) {
  const auto refused = [](ImportFailure failure, ImportLimit limit = ImportLimit::None) {
    MacroImport result;
    result.limit = limit;
    result.refusal.failure = failure;
    return result;
  };
  // Looked at before reading, so that neither a pipe nor a huge file is read.
  const ImportFailure file = CheckImportFile(path, kMaxMacroFileBytes);
  if (file == ImportFailure::FileTooLarge) return refused(file, ImportLimit::FileTooLarge);
  if (file != ImportFailure::None) return refused(file);
  XmlDocument document;
  if (!document.LoadFile(path) || !document.FindElement(L"macro")) return refused(ImportFailure::NotExchangeFile);
  document.EnterElement();
  // The macro's own name in the file is not used: it is named after the file.
  document.FindElement(L"macroinfo");
  Macro macro;
  macro.name = FitName(NameFromFileName(path));
  const FilePlayback playback = ReadPlayback(document.GetAttribute(L"times"), document.GetAttribute(L"type"),
                                             document.GetAttribute(L"delaytime"));
  macro.play_times = playback.times;
  macro.delay_type = playback.delayType;
  macro.delay_time = playback.delayTime;
  macro.link_count = 0;
  std::vector<MacroEvent> events;
  if (document.FindElement(L"macroitems")) {
    document.EnterElement();
    if (!ReadMacroItems(document, kMaxImportedMacroEvents, events)) {
      MacroImport result = refused(ImportFailure::BrokenRule, ImportLimit::TooManyEvents);
      result.refusal.ruleText = ImportLimitText(ImportLimit::TooManyEvents, false);
      return result;
    }
  }
  // The same ranges the macro page keeps to.
  const RuleResult checked = CheckMacroPlayback(macro, events);
  if (!checked.Ok()) {
    MacroImport result = refused(ImportFailure::BrokenRule);
    result.refusal.ruleText = checked.textId;
    return result;
  }
  // A delay the keyboard cannot carry is stored as the nearest it can.
  CarryDelays(macro, events);

  SQLiteAutoTransaction transaction(&store);
  if (transaction.Failed()) return refused(ImportFailure::StoreFailed);
  MacroImport result;
  // Chosen inside the transaction, so that no other program takes the name
  // between the choice and the insert.
  if (naming.macroName) macro.name = naming.macroName(macro.name);
  result.macro_id = store.DbInsertMacro(macro);
  result.name = macro.name;
  if (result.macro_id <= 0 || !StoreMacroEvents(store, result.macro_id, std::move(events))) {
    transaction.Fail();
    return refused(ImportFailure::StoreFailed);
  }
  if (!transaction.End()) return refused(ImportFailure::StoreFailed);
  result.imported = true;
  return result;
}
