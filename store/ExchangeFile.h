#pragma once
// What the profile and macro exchange files share: the declaration line
// every file starts with, how numbers and names are read from them, and the
// result of an export.  Pure functions; any thread.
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

// An attribute's number: leading white space, an optional sign and decimal
// digits up to the first other character; empty or absent text is 0, and
// values beyond the int range stop at its ends.
int ParseDecimal(const std::wstring& text);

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
