#pragma once
// What the profile and macro exchange files share: the declaration line
// every file starts with, how numbers and names are read from them, and the
// result of an export.  Pure functions; any thread.
#include <cstdint>
#include <functional>
#include <string>

// The first line of every exchange file; the files are UTF-8 without a byte
// order mark with CR LF line ends.
inline constexpr wchar_t kExchangeDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

enum class ExportResult {
  Saved,
  // No profile or macro was given (id 0 or below): the page tells the user
  // to select one.
  NothingSelected,
  // The profile's or macro's rows could not be read; no file was written.
  ReadFailed,
  // The file could not be written.
  SaveFailed,
};

// The language text (section KB.DIALOG) that says why an export could not
// write its file, from the errno the save failed with: no regular file (a
// folder, a named pipe, a device), no permission, no room, no such folder;
// 0 for any other reason, which the caller then gives in the system's words.
int SaveErrorText(int error);
// The whole message for the user: the language's text for the reason, or
// text 901 followed by the system's words for it.  `text` looks up a
// language text by id.
std::wstring SaveFailureMessage(int error, const std::function<std::wstring(int)>& text);
// The reason in English words for the command line ("not a regular file"
// for a named pipe or a device).
std::string SaveErrorWords(int error);

// The limits an import holds to.  A macro file this program writes for the
// largest macro (80 events) is about 8 KB and a profile file with every key
// assigned and 12 such macros about 120 KB; the size limits stand far above
// that and only keep a file that is no exchange file (or is made to exhaust
// memory) from being read at all.
inline constexpr std::uintmax_t kMaxMacroFileBytes = 1024 * 1024;
inline constexpr std::uintmax_t kMaxProfileFileBytes = 4 * 1024 * 1024;
// What the macro page lets a user record, and more than the keyboard's
// one-byte event count could announce otherwise.
inline constexpr int kMaxImportedMacroEvents = 80;

// Why an import stored nothing when a limit said no.
enum class ImportLimit {
  None,
  FileTooLarge,     // refused before it was read
  TooManyEvents,    // a macro of the file holds more than kMaxImportedMacroEvents
  TooManyProfiles,  // the store already holds the most profiles it may
  TooManyMacros,    // a profile file brings more macros than its keys play
};

// Why an import stored nothing, in the words the user is told (see
// store/ImportReport.h).
enum class ImportFailure {
  None,
  Missing,          // no file of that name
  NotRegularFile,   // a pipe, a device or a folder: refused before reading
  Unreadable,       // no permission, or reading failed
  FileTooLarge,     // refused before it was read
  NotExchangeFile,  // not well-formed XML, or another root element
  BrokenRule,       // an item breaks a rule of the window; `ruleText` says which
  TooManyProfiles,  // the store already holds the most profiles it may
  TooManyMacros,    // more macros than the file's keys play; `brought`, `played`
  StoreFailed,      // the store could not take it; nothing changed
};

// What the first item that broke a rule was and which rule it broke.
struct ImportRefusal {
  ImportFailure failure = ImportFailure::None;
  int ruleText = 0;   // the rule's message (language text id)
  int itemText = 0;   // kKeyItemText or kMacroItemText, 0 for none
  std::wstring item;  // the key's label or the macro's name
  // TooManyMacros: the macros the file brings, and the most its keys play.
  int brought = 0;
  int played = 0;
};

// The language texts an import's messages are made of.
inline constexpr int kKeyItemText = 1208;    // "key %s"
inline constexpr int kMacroItemText = 1209;  // "macro %s"
// A key of a profile file plays a macro the file does not hold.
inline constexpr int kMissingMacroText = 1211;

// Looks at `path` without reading it and without waiting on it (a FIFO is
// opened non-blocking): None when it is a regular file of at most `limit`
// bytes that may be read.
ImportFailure CheckImportFile(const std::wstring& path, std::uintmax_t limit);

// The language text (section KB.DIALOG) that tells the user why a limit
// refused an import of a profile file or a macro file; 0 for None.
int ImportLimitText(ImportLimit limit, bool profileFile);

// True when `path` names a file larger than `limit` bytes.  A file that
// cannot be looked at is left to the load, which fails on it.
bool FileLargerThan(const std::wstring& path, std::uintmax_t limit);

// An attribute's number: leading white space, an optional sign and decimal
// digits up to the first other character; empty or absent text is 0, and
// values beyond the int range stop at its ends.
int ParseDecimal(const std::wstring& text);

// A macro's play options as a file gives them: an absent (or empty)
// attribute takes what the macro page gives a new macro (played once, with
// the recorded delays); a given one is read as it stands and checked by the
// rules.
struct FilePlayback {
  int times = 1;
  int delayType = 1;
  int delayTime = 0;
};
FilePlayback ReadPlayback(const std::wstring& times, const std::wstring& delayType, const std::wstring& delayTime);

// The name an imported profile or macro gets: the file's name without its
// folder, cut before its first '.'; a name without any '.' is kept whole
// (an empty name could not be stored).
std::wstring NameFromFileName(const std::wstring& path);

// How an import names what it adds: each function gets the name the file
// gives (a profile's from the file name, a macro's from the file name or
// the profile file's entry) and returns the name to store.  It is called
// inside the import's transaction, after the earlier additions, so that
// the rules can keep names unique (ProfileRules::ImportedName,
// MacroRules::ImportedName).  An empty function keeps the file's name.
struct ImportNaming {
  std::function<std::wstring(const std::wstring&)> profileName;
  std::function<std::wstring(const std::wstring&)> macroName;
};
