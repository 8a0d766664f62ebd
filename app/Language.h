#pragma once
// The language tables: every text the user sees is looked up by number in
// section "KB.DIALOG" of "language/<language id>.lan" beside the program.
//
// The file is read again on every call (nothing is cached), so a language
// file edited while the program runs shows at the next lookup.  A language
// without a file, and a text its file lacks (or leaves empty), is looked up
// in English (1033.lan) instead, so no label is ever blank for want of a
// translation; only when English lacks it too is the text empty.  Texts are
// cut to 259 characters.  Accepted encodings: UTF-8 with or without a
// byte-order mark, UTF-16 with a mark (little or big endian), and otherwise
// the locale's 8-bit code set (Windows-1252 when the locale is UTF-8 or
// plain C); the decoding is the XML reader's (support/XmlEncoding.h).
//
// Pure functions over the file system; any thread.
#include <string>
#include <string_view>

// The section that holds every application text.
// The language every lookup falls back to, and the one whose file is
// complete.
inline constexpr int kFallbackLanguage = 1033;

inline constexpr wchar_t kLanguageSection[] = L"KB.DIALOG";

// Longest text a lookup returns, in characters.
inline constexpr std::size_t kMaxLanguageText = 259;

// Looks `id` up in section `section` of the current language's file,
// ModuleFolder() + "language/" + LanguageId + ".lan".
std::wstring GetLanguageString(const std::wstring& section, int id);

// Looks `id` up in section `section` of `languageFolder` + "<languageId>.lan",
// then of "1033.lan" in the same folder when that gives nothing.  The key is
// the id written with "%d", so "0065" in a file is another key than 65.
// `languageFolder` ends in '/'.
std::wstring ReadLanguageString(const std::wstring& languageFolder, int languageId,
                                const std::wstring& section, int id);

// True when `languageFolder` holds a file for `languageId`.
bool HasLanguageFile(const std::wstring& languageFolder, int languageId);

// ModuleFolder() + "language/".
std::wstring LanguageFolder();

// The same lookup in a text already decoded from a language file; used by
// ReadLanguageString and by the fuzz target of the file format.
std::wstring FindLanguageString(std::wstring_view fileText, const std::wstring& section,
                                const std::wstring& key);

// Decodes the bytes of a language file by its byte-order mark, a UTF-8 test
// and the locale's 8-bit code set, as described above.
std::wstring DecodeLanguageFile(std::string_view bytes);
