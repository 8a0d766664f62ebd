// Feeds arbitrary text to the check of a key action's value and to the
// reader of an address's scheme.  The input is read as UTF-32 (four bytes a
// code point, any value): the check sees every code point a wide string can
// hold.  A value that passes holds no control or direction character and
// is within the length limit; an address that passes names no scheme but
// http, https or mailto; a scheme read is the address's own text before its
// first colon, in lower case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "model/ActionValue.h"
#include "model/NameRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<ActionKind>(data[0] % 4);
  std::wstring value;
  for (std::size_t at = 1; at + 4 <= size; at += 4) {
    std::int32_t code = 0;
    std::memcpy(&code, data + at, 4);
    value.push_back(static_cast<wchar_t>(code));
  }
  const ActionValueProblem problem = CheckActionValue(kind, value);
  const std::wstring scheme = AddressScheme(value);
  if (!scheme.empty()) {
    if (scheme.size() >= value.size() || value[scheme.size()] != L':') std::abort();
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (static_cast<wchar_t>(std::towlower(value[i])) != scheme[i]) std::abort();
    }
  }
  if (problem == ActionValueProblem::None) {
    if (value.empty() || HasControlCharacter(value)) std::abort();
    if (value.size() > static_cast<std::size_t>(kMaxActionValueLength)) std::abort();
    if (kind == ActionKind::Address && !scheme.empty() && scheme != L"http" && scheme != L"https" &&
        scheme != L"mailto") {
      std::abort();
    }
  }
  return 0;
}
