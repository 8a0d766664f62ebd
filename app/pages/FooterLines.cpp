#include "app/pages/FooterLines.h"

#include "store/ImportReport.h"

namespace {

bool IsYearPart(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'-' || c == L'\u2013'; }

}  // namespace

std::wstring VersionLine(const std::wstring& pattern, const std::wstring& version) {
  if (pattern.find(L"%s") == std::wstring::npos) return version;
  return FillPlaceholders(pattern, {version});
}

std::wstring CopyrightLine(const std::wstring& info, const std::wstring& englishPattern,
                           const std::wstring& shownPattern) {
  // The years are the first run of digits (with dashes between them).
  const std::size_t first = info.find_first_of(L"0123456789");
  if (first == std::wstring::npos || englishPattern.find(L"%s") == std::wstring::npos ||
      shownPattern.find(L"%s") == std::wstring::npos) {
    return info;
  }
  std::size_t end = first;
  while (end < info.size() && IsYearPart(info[end])) ++end;
  const std::wstring years = info.substr(first, end - first);
  if (FillPlaceholders(englishPattern, {years}) != info) return info;
  return FillPlaceholders(shownPattern, {years});
}
