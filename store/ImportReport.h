#pragma once
// What the user is told after an import, made from the language's texts:
// on success what was added under which name, on failure which file, why
// and what to do.  The window shows it in a message box, kestrelctl prints
// it.  Pure functions; any thread.
#include <functional>
#include <string>
#include <vector>

#include "store/MacroFile.h"
#include "store/ProfileFile.h"

// Looks up a text of section KB.DIALOG by id.
using ImportTextLookup = std::function<std::wstring(int)>;

inline constexpr int kImportFailedText = 1201;    // "%s was not imported ..." (the file)
inline constexpr int kProfileAddedText = 1220;    // "... %s ..." (the profile)
inline constexpr int kMacrosAddedText = 1221;     // "... %s ..." (the macros)
inline constexpr int kMacroAddedText = 1222;      // "... %s ..." (the macro)
inline constexpr int kActionsLeftOutText = 1223;  // "%s ..." (how many keys)

// The failure's explanation alone: the reason and what to do, or the rule
// and the item that broke it.
std::wstring ImportFailureReason(const ImportRefusal& refusal, bool profileFile, const ImportTextLookup& text);

// The whole message for `path`: the failure with the file's name, or what
// was added.  `languageId` is the language `text` speaks, for the plural
// form of a count.
std::wstring ProfileImportMessage(const std::wstring& path, const ProfileImport& result, const ImportTextLookup& text,
                                  int languageId);

// How many keys an import left without their action, in the plural form
// of `languageId`.
std::wstring LeftOutMessage(int leftOut, int languageId, const ImportTextLookup& text);
std::wstring MacroImportMessage(const std::wstring& path, const MacroImport& result, const ImportTextLookup& text);

// `pattern` with each "%s" replaced by the next of `values` in turn.
std::wstring FillPlaceholders(std::wstring pattern, const std::vector<std::wstring>& values);
