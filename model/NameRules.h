#pragma once
// The naming rules of profiles and macros: generated unique names, the
// blocked-word test and the display names that translate a stored prefix
// into the current language.  Pure functions; any thread.
#include <string>
#include <vector>

// The longest profile or macro name, in characters (not bytes): what the
// rename editor lets the user type, what the rules store and what names
// made from file names are cut to.  The lists show about this much.
inline constexpr int kMaxNameLength = 32;

// What is wrong with a name the user gives, in the order it is checked.
enum class NameProblem { None, Empty, ControlCharacter, Blocked, TooLong, Taken };

// A name as the user gave it, without the spaces (and other white space)
// at either end: what the rules check and store.  A name of spaces only
// becomes empty.
std::wstring TrimName(const std::wstring& name);

// The one check of a name typed in a list or given to the command-line
// tool, the bus or a file; `name` is checked as TrimName leaves it, so one
// of spaces only is Empty.  `taken` holds the other profiles' (or macros') names, both as
// stored and as shown; `shown` is the name as the list would show it.
// Comparison is exact, as MakeUniqueName's.
NameProblem CheckName(const std::wstring& name, const std::wstring& shown,
                      const std::vector<std::wstring>& blockedWords, const std::vector<std::wstring>& taken);

// A name made from outside text (a file name, a name in a file): control
// characters become spaces, direction marks and overrides are removed, and
// it is cut to kMaxNameLength without trailing spaces.  Empty stays empty.
std::wstring FitName(const std::wstring& name);

// `wanted` (fitted) when no entry of `taken` equals it, otherwise the first
// free of "<wanted> - 2", "<wanted> - 3" ..., the wanted part shortened so
// that the whole stays within kMaxNameLength.
std::wstring UniqueName(const std::wstring& wanted, const std::vector<std::wstring>& taken);

// The first of "<base> 1", "<base> 2" ... "<base> 1000" that is not in
// `taken` (exact comparison); when all are taken, "<base> 1000" again.  A
// base too long for kMaxNameLength with its number is shortened first.
std::wstring MakeUniqueName(const std::wstring& base, const std::vector<std::wstring>& taken);

// True when any entry of `blockedWords` (lower case) occurs anywhere in the
// lower-cased text.  An empty list never matches.
bool IsBlockedName(const std::wstring& text, const std::vector<std::wstring>& blockedWords);

// True when the name holds a control character (a line break, a tab, an
// escape ...) or a mark that changes the direction of the text around it
// (U+202E and the like): such a name would break the lists, the exchange
// files and the terminal, or show as other text than it is.
bool HasControlCharacter(const std::wstring& name);

// The words that profile and macro names may not contain: slurs and the
// like, so that names never show offensive text on shared machines.
const std::vector<std::wstring>& DefaultBlockedWords();

// A stored profile name as the profile list shows it: a name the program
// made under another shipped language ("Profil 2" under English, "Profile 2"
// under Turkish, "Perfil 2" under German: the word, one space, a number) is
// shown with this language's profile word (text 65).  Any other name is the user's and is
// shown as stored, also when it starts with the word ("Profile of Ali").
std::wstring ProfileDisplayName(const std::wstring& stored, int languageId, const std::wstring& profileWord);

// The same for macro names ("Makro 2" under English, "Macro 2" under
// Turkish, "宏 2" under French) with the language's macro word (text 331).
std::wstring MacroDisplayName(const std::wstring& stored, int languageId, const std::wstring& macroWord);
