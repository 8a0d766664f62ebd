#include "model/WebAddress.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>

namespace {

std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  return lower;
}

bool EndsWith(std::wstring_view text, std::wstring_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A host is "name" itself or any name below it.
bool IsUnder(std::wstring_view host, std::wstring_view name) {
  if (host == name) return true;
  return host.size() > name.size() && EndsWith(host, name) && host[host.size() - name.size() - 1] == L'.';
}

}  // namespace

bool IsReachableWebAddress(std::wstring_view address) {
  const std::wstring lower = Lower(address);
  std::wstring_view rest = lower;
  if (rest.rfind(L"https://", 0) == 0) {
    rest.remove_prefix(8);
  } else if (rest.rfind(L"http://", 0) == 0) {
    rest.remove_prefix(7);
  } else {
    return false;
  }
  std::wstring_view host = rest.substr(0, rest.find_first_of(L"/?#"));
  // Credentials before the host and the port after it do not name it.
  if (const size_t at = host.rfind(L'@'); at != std::wstring_view::npos) host.remove_prefix(at + 1);
  if (!host.empty() && host.front() != L'[') host = host.substr(0, host.find(L':'));
  while (!host.empty() && host.back() == L'.') host.remove_suffix(1);
  if (host.empty()) return false;
  if (host.find_first_of(L" \t\r\n") != std::wstring_view::npos) return false;
  static constexpr std::array<std::wstring_view, 6> kReserved{L"example", L"example.com", L"example.net",
                                                              L"example.org", L"invalid", L"test"};
  return std::none_of(kReserved.begin(), kReserved.end(), [&](std::wstring_view name) { return IsUnder(host, name); });
}
