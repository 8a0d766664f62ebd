#pragma once
// The choices start-up makes before any window exists: the device name from
// config.xml, the language to use and store, the data folder.  Part of the
// application core (kestrel-appcore): kestrelctl makes the same choices
// without the toolkit.  Main thread, before other threads start.
#include <string>

// The `name` of `software` inside `config` of the file; empty when the file,
// an element or the attribute is missing or the file is not well-formed.
std::wstring ReadDeviceName(const std::wstring& configPath);

// The first-run rule.  A stored language (non-zero) is used as it is and
// nothing is stored.  Without one, the interface language is used and
// stored when a language file exists for it, English (1033) otherwise: an
// en_GB desktop gets English, tr_TR gets Turkish, and the next run uses
// what this one stored.
struct LanguageChoice {
  int inUse = 0;
  int toStore = 0;  // 0: nothing to store
};
LanguageChoice ChooseLanguage(int stored, int uiLanguage, bool uiLanguageHasFile);

// The first-run rule against the locale and the files in `languageFolder`
// (ending in '/'); stores nothing.  A territory without a file of its own
// takes its language's file: de_AT gets German, zh_SG Simplified Chinese.
LanguageChoice ChooseLanguage(const std::wstring& languageFolder);

// The language step: the choice above, stored where it says so, and set
// as LanguageId.  Returns the language in use.
int StartLanguage(const std::wstring& languageFolder);
// The same with the program's own language folder.
int StartLanguage();

// Creates the database folder with its parents; when that fails or the
// folder cannot be written, says so once on stderr.  True when usable.
bool PrepareDatabaseFolder(const std::wstring& databaseFolder);
