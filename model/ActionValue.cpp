#include "model/ActionValue.h"

#include <algorithm>
#include <cwctype>

#include "model/NameRules.h"

namespace {

// Code points no XML file can hold, escaped or not.
bool IsNoCharacter(wchar_t c) {
  const auto code = static_cast<unsigned long>(c);
  return (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
}

}  // namespace

std::wstring AddressScheme(std::wstring_view address) {
  // A scheme is a letter, then letters, digits, '+', '-' or '.', then ':'.
  // What stands before a ':' that a digit follows is a host and its port.
  const std::size_t colon = address.find(L':');
  if (colon == std::wstring_view::npos || colon == 0) return {};
  const std::wstring_view scheme = address.substr(0, colon);
  if (!std::iswalpha(scheme.front())) return {};
  const bool schemeCharacters = std::all_of(scheme.begin(), scheme.end(), [](wchar_t c) {
    return (c < 0x80 && std::iswalnum(c)) || c == L'+' || c == L'-' || c == L'.';
  });
  if (!schemeCharacters) return {};
  if (colon + 1 < address.size() && std::iswdigit(address[colon + 1])) return {};
  std::wstring lower(scheme);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  return lower;
}

ActionValueProblem CheckActionValue(ActionKind kind, std::wstring_view value) {
  if (value.empty()) return ActionValueProblem::Empty;
  const std::wstring text(value);
  if (HasControlCharacter(text) || std::any_of(value.begin(), value.end(), IsNoCharacter)) {
    return ActionValueProblem::ControlCharacter;
  }
  if (value.size() > static_cast<std::size_t>(kMaxActionValueLength)) return ActionValueProblem::TooLong;
  if (kind == ActionKind::Address) {
    const std::wstring scheme = AddressScheme(value);
    if (!scheme.empty() && scheme != L"http" && scheme != L"https" && scheme != L"mailto") {
      return ActionValueProblem::AddressScheme;
    }
  }
  return ActionValueProblem::None;
}
