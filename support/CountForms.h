#pragma once
// How a language writes a count: its digits (with the language's thousands
// separator) and which of a text's plural forms goes with it.
//
// A language text that speaks of a count may hold several forms separated
// by '|', in the order of the language's plural categories: "one|other" for
// English, German, Spanish and French (French counts 0 as "one" too); one
// form alone for Turkish and Chinese, whose nouns do not change after a
// number.  A text with fewer forms than its language has uses its last.
//
// Languages are Windows language ids (1033, 1031, ...); only the primary
// language counts, so 2057 behaves as 1033.  Pure functions; any thread.
#include <string>
#include <string_view>

// The index of the plural form that goes with `count` in `languageId`.
int PluralFormIndex(int languageId, long long count);

// The form of `text` that goes with `count`.
std::wstring_view PluralFormOf(std::wstring_view text, int languageId, long long count);

// `count` written as `languageId` writes it: "1,234" in English and
// Chinese, "1.234" in German and Turkish, "1 234" (narrow no-break space)
// in French, "1234" but "12.345" in Spanish.
std::wstring FormatCount(int languageId, long long count);

// `percent` as a percentage the way `languageId` writes it: "100%" in
// English and Chinese, "100 %" (no-break space) in German, French and
// Spanish, "%100" in Turkish.
std::wstring FormatPercent(int languageId, long long percent);

// The form of `text` that goes with `count`, its "%s" replaced by the count
// written as the language writes it.
std::wstring CountText(std::wstring_view text, int languageId, long long count);
