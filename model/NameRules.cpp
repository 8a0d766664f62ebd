#include "model/NameRules.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr int kEnglish = 1033;
constexpr int kTurkish = 1055;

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

}  // namespace

std::wstring MakeUniqueName(const std::wstring& base, const std::vector<std::wstring>& taken) {
  std::wstring candidate;
  for (int number = 1; number <= 1000; ++number) {
    candidate = base + L" " + std::to_wstring(number);
    if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
  }
  return candidate;
}

bool HasControlCharacter(const std::wstring& name) {
  for (wchar_t c : name) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
  }
  return false;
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
  // A name made under the other language shows this language's word.
  const wchar_t* foreign = languageId == kEnglish ? L"Profil" : languageId == kTurkish ? L"Profile" : nullptr;
  if (foreign && IsGeneratedName(stored, foreign)) return profileWord + stored.substr(std::wcslen(foreign));
  return stored;
}

std::wstring MacroDisplayName(const std::wstring& stored, int languageId, const std::wstring& macroWord) {
  const wchar_t* foreign = languageId == kEnglish ? L"Makro" : languageId == kTurkish ? L"Macro" : nullptr;
  if (foreign && IsGeneratedName(stored, foreign)) return macroWord + stored.substr(std::wcslen(foreign));
  return stored;
}
