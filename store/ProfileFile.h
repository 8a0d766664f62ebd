#pragma once
// Profile exchange files (root `profile`): one profile's key assignments of
// Fn layer 0 and the macros they play.  The file dialogs and the page's
// lists belong to the custom key page; these functions do the file and
// store work and return what the page shows.
//
// Thread rules: any thread; the store's operations lock themselves, and an
// import holds the store for its whole run.
#include <string>
#include <vector>

#include "store/ExchangeFile.h"
#include "support/XmlDocument.h"

class SettingsStore;

struct ImportedMacro {
  int macro_id = 0;
  std::wstring name;
};

struct ProfileImport {
  // False when the file was missing, unreadable, not well-formed, had
  // another root, broke a rule or the store failed; then nothing at all
  // was stored, and `refusal` says why.
  bool imported = false;
  int profile = 0;  // the new profile, made current
  std::wstring name;
  // The macros added, in file order, for the macro page's list.
  std::vector<ImportedMacro> macros;
  // Set when a limit refused the file: larger than kMaxProfileFileBytes, a
  // macro over kMaxImportedMacroEvents events, or the store already holding
  // kMaxProfiles profiles.
  ImportLimit limit = ImportLimit::None;
  ImportRefusal refusal;
  // Keys of the file that start a program, open an address, type text or
  // switch profiles: what they do is not in the file, so they were left
  // without a function.
  int leftOut = 0;
};

// Writes profile `profileId` under the name the page shows for it, through
// a temporary file beside the target renamed into place; `existing` says
// what happens to what stands at the path already (the page asked the user
// before; a caller that did not keeps it).  On SaveFailed, `saveError`
// (when given) receives the errno of the save (EEXIST for a kept file).
ExportResult ExportProfile(SettingsStore& store, const std::wstring& path, int profileId,
                           const std::wstring& profileName, int* saveError = nullptr,
                           XmlDocument::Existing existing = XmlDocument::Existing::ReplaceThroughLink);

// Adds every macro of the file as a new macro (a file's "Macro 1" is its
// own, whatever the store holds under that name or id) and a new profile
// named after the file with the file's assignments, all in one
// transaction.  Every item goes through the rules of the window
// (KeyAssignmentRules, MacroRules); the first one that breaks a rule
// refuses the whole file.  `naming` names the profile and the macros
// added; a macro's key tips carry the name it was given.
ProfileImport ImportProfile(SettingsStore& store, const std::wstring& path, const ImportNaming& naming = {});

// Reads and checks the file at `path` as ImportProfile does, storing
// nothing and touching no store: the refusal ImportProfile would give
// for the file itself (`refusal.failure` None when it would go on to the
// store).  For a caller that reads a file off the thread that owns the
// store.
ProfileImport CheckProfileFile(const std::wstring& path);

// How many keys of the file an import leaves out (ProfileImport::leftOut),
// read from the file alone: for a caller whose import another program made.
// 0 for a file that cannot be read.
int KeysLeftOutOnImport(const std::wstring& path);
