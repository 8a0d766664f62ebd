#include "support/CountForms.h"

namespace {

// The primary language of a Windows language id.
enum Primary { kChinese = 0x04, kGerman = 0x07, kEnglish = 0x09, kSpanish = 0x0A, kFrench = 0x0C, kTurkish = 0x1F };

int PrimaryOf(int languageId) { return languageId & 0x3FF; }

}  // namespace

int PluralFormIndex(int languageId, long long count) {
  switch (PrimaryOf(languageId)) {
    case kChinese:
    case kTurkish:
      return 0;
    case kFrench:
      return (count == 0 || count == 1) ? 0 : 1;
    default:
      return count == 1 ? 0 : 1;
  }
}

std::wstring_view PluralFormOf(std::wstring_view text, int languageId, long long count) {
  int index = PluralFormIndex(languageId, count);
  while (true) {
    const std::size_t bar = text.find(L'|');
    if (bar == std::wstring_view::npos || index == 0) return text.substr(0, bar);
    text.remove_prefix(bar + 1);
    --index;
  }
}

std::wstring FormatCount(int languageId, long long count) {
  const bool negative = count < 0;
  std::wstring digits = std::to_wstring(count);
  if (negative) digits.erase(0, 1);
  std::wstring separator = L",";
  std::size_t shortestGrouped = 4;
  switch (PrimaryOf(languageId)) {
    case kGerman:
    case kTurkish:
      separator = L".";
      break;
    case kSpanish:
      separator = L".";
      shortestGrouped = 5;  // Spanish leaves four digits whole
      break;
    case kFrench:
      separator = L"\u202F";
      break;
    default:
      break;
  }
  std::wstring out;
  if (digits.size() >= shortestGrouped) {
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
      out += digits[i];
    }
  } else {
    out = digits;
  }
  return negative ? L"-" + out : out;
}

std::wstring FormatPercent(int languageId, long long percent) {
  const std::wstring number = FormatCount(languageId, percent);
  switch (PrimaryOf(languageId)) {
    case kTurkish:
      return L"%" + number;
    case kGerman:
    case kFrench:
    case kSpanish:
      return number + L"\u00A0%";
    default:
      return number + L"%";
  }
}

std::wstring CountText(std::wstring_view text, int languageId, long long count) {
  std::wstring out(PluralFormOf(text, languageId, count));
  const std::size_t mark = out.find(L"%s");
  if (mark != std::wstring::npos) out.replace(mark, 2, FormatCount(languageId, count));
  return out;
}
