#include "model/NameRules.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
  return text;
}

// True when `stored` is exactly "<word> <number>", the shape of the names
// MakeUniqueName gives; only those are the program's to translate.
bool IsGeneratedName(const std::wstring& stored, const std::wstring& word) {
  if (stored.size() < word.size() + 2 || stored.compare(0, word.size(), word) != 0) return false;
  if (stored[word.size()] != L' ') return false;
  const std::wstring number = stored.substr(word.size() + 1);
  if (number.size() > 4 || number[0] == L'0') return false;
  return std::all_of(number.begin(), number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The words the program names new profiles and macros with in each shipped
// language (texts 65 and 331 of its file).
struct ShippedNameWords {
  int languageId;
  const wchar_t* profile;
  const wchar_t* macro;
};
constexpr ShippedNameWords kShippedNameWords[] = {
    {1033, L"Profile", L"Macro"},        {1055, L"Profil", L"Makro"},
    {1031, L"Profil", L"Makro"},         {1036, L"Profil", L"Macro"},
    {3082, L"Perfil", L"Macro"},         {2052, L"\u914d\u7f6e\u6587\u4ef6", L"\u5b8f"},
};

// A name the program made under another language, shown with this
// language's word; any other name as stored.
std::wstring GeneratedNameInLanguage(const std::wstring& stored, int languageId, const std::wstring& word,
                                     const wchar_t* ShippedNameWords::*which) {
  for (const ShippedNameWords& words : kShippedNameWords) {
    if (words.languageId == languageId) continue;
    const wchar_t* foreign = words.*which;
    if (IsGeneratedName(stored, foreign)) return word + stored.substr(std::wcslen(foreign));
  }
  return stored;
}

// A character that steers how text is shown instead of being shown: the
// C0 and C1 controls (line breaks, tabs, escapes that a terminal obeys),
// the line and paragraph separators, and the marks, embeddings, overrides
// and isolates that reorder the text around them (U+202E shows a name
// backwards).
bool IsLineControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

bool IsDirectionControl(wchar_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// `text` cut so that it and `suffix` fit in kMaxNameLength, without the
// spaces the cut may leave at its end.
std::wstring WithSuffix(const std::wstring& text, const std::wstring& suffix) {
  const size_t room = suffix.size() >= static_cast<size_t>(kMaxNameLength)
                          ? 0
                          : static_cast<size_t>(kMaxNameLength) - suffix.size();
  std::wstring head = text.substr(0, std::min(text.size(), room));
  if (head.size() < text.size()) {
    while (!head.empty() && head.back() == L' ') head.pop_back();
  }
  return head + suffix;
}

}  // namespace

std::wstring MakeUniqueName(const std::wstring& base, const std::vector<std::wstring>& taken) {
  std::wstring candidate;
  for (int number = 1; number <= 1000; ++number) {
    candidate = WithSuffix(base, L" " + std::to_wstring(number));
    if (!Contains(taken, candidate)) return candidate;
  }
  return candidate;
}

std::wstring TrimName(const std::wstring& name) {
  const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0 || c == 0xA0 || c == 0x3000; };
  size_t first = 0;
  size_t end = name.size();
  while (first < end && blank(name[first])) ++first;
  while (end > first && blank(name[end - 1])) --end;
  return name.substr(first, end - first);
}

NameProblem CheckName(const std::wstring& given, const std::wstring& shown,
                      const std::vector<std::wstring>& blockedWords, const std::vector<std::wstring>& taken) {
  const std::wstring name = TrimName(given);
  if (name.empty()) return NameProblem::Empty;
  if (HasControlCharacter(name)) return NameProblem::ControlCharacter;
  if (IsBlockedName(name, blockedWords)) return NameProblem::Blocked;
  // std::wstring holds one code point per element here, so its size counts
  // characters whatever their UTF-8 length in the store.
  if (name.size() > static_cast<size_t>(kMaxNameLength)) return NameProblem::TooLong;
  if (Contains(taken, name) || Contains(taken, shown)) return NameProblem::Taken;
  return NameProblem::None;
}

std::wstring FitName(const std::wstring& name) {
  std::wstring fitted;
  fitted.reserve(std::min(name.size(), static_cast<size_t>(kMaxNameLength) * 2));
  for (wchar_t c : name) {
    // A direction mark has no place of its own in the text, so it goes;
    // a line break or a tab stood between words and becomes a space.
    if (IsDirectionControl(c)) continue;
    fitted.push_back(IsLineControl(c) ? L' ' : c);
    // Names from files may be of any length; what is beyond the limit is
    // cut below anyway.
    if (fitted.size() > static_cast<size_t>(kMaxNameLength)) break;
  }
  return WithSuffix(fitted, L"");
}

std::wstring UniqueName(const std::wstring& wanted, const std::vector<std::wstring>& taken) {
  const std::wstring fitted = FitName(wanted);
  if (!Contains(taken, fitted)) return fitted;
  std::wstring candidate = fitted;
  for (int number = 2; number <= 1000; ++number) {
    candidate = WithSuffix(fitted, L" - " + std::to_wstring(number));
    if (!Contains(taken, candidate)) return candidate;
  }
  return candidate;
}

bool HasControlCharacter(const std::wstring& name) {
  return std::any_of(name.begin(), name.end(), [](wchar_t c) { return IsLineControl(c) || IsDirectionControl(c); });
}

bool IsBlockedName(const std::wstring& text, const std::vector<std::wstring>& blockedWords) {
  const std::wstring lowered = Lower(text);
  for (const auto& word : blockedWords) {
    if (!word.empty() && lowered.find(word) != std::wstring::npos) return true;
  }
  return false;
}

const std::vector<std::wstring>& DefaultBlockedWords() {
  static const std::vector<std::wstring> words = {
      // Substring matching blocks every name that contains an entry, so
      // short words that occur inside ordinary names (in either shipped
      // language) are left out.
      L"fuck", L"shit", L"cunt", L"nigger", L"faggot", L"whore", L"siktir", L"orospu", L"yarrak",
      L"amc\u0131k",
  };
  return words;
}


std::wstring ProfileDisplayName(const std::wstring& stored, int languageId, const std::wstring& profileWord) {
  return GeneratedNameInLanguage(stored, languageId, profileWord, &ShippedNameWords::profile);
}

std::wstring MacroDisplayName(const std::wstring& stored, int languageId, const std::wstring& macroWord) {
  return GeneratedNameInLanguage(stored, languageId, macroWord, &ShippedNameWords::macro);
}
