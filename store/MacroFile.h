#pragma once
// Macro exchange files (root `macro`): one macro with its events.  The file
// dialogs and the macro list belong to the macro page; these functions do
// the file and store work and return what the page shows.
//
// Thread rules: any thread; the store's operations lock themselves, and an
// import holds the store for its whole run.
#include <string>

#include "store/ExchangeFile.h"
#include "support/XmlDocument.h"

class SettingsStore;

struct MacroImport {
  // False when the file was missing, unreadable, not well-formed, had
  // another root, broke a rule of the macro page (MacroRules) or the store
  // failed; then nothing at all was stored, and `refusal` says why.
  bool imported = false;
  int macro_id = 0;
  std::wstring name;  // as stored: from the file name, through the naming
  // Set when a limit refused the file (larger than kMaxMacroFileBytes, or
  // more than kMaxImportedMacroEvents events).
  ImportLimit limit = ImportLimit::None;
  ImportRefusal refusal;
};

// On SaveFailed, `saveError` (when given) receives the errno of the save.
// `existing` as for ExportProfile.
ExportResult ExportMacro(SettingsStore& store, const std::wstring& path, int macroId, int* saveError = nullptr,
                         XmlDocument::Existing existing = XmlDocument::Existing::ReplaceThroughLink);

// Adds the file's macro, named after the file, with its events, in one
// transaction.  `naming.macroName` chooses the stored name.
MacroImport ImportMacro(SettingsStore& store, const std::wstring& path, const ImportNaming& naming = {});
