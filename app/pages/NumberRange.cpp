#include "app/pages/NumberRange.h"

#include <cwctype>

namespace {

// The digits of `typed` as a number, capped far beyond any range a box has
// so that a long run of digits cannot overflow; nothing unless all digits.
std::optional<long long> DigitsValue(const std::wstring& typed) {
  if (typed.empty()) return std::nullopt;
  long long value = 0;
  for (const wchar_t c : typed) {
    if (!std::iswdigit(c) || c > L'9') return std::nullopt;
    if (value < 1'000'000'000) value = value * 10 + (c - L'0');
  }
  return value;
}

}  // namespace

std::optional<std::wstring> ClampWhileTyping(const std::wstring& typed, NumberRange range) {
  const std::optional<long long> value = DigitsValue(typed);
  if (!value || *value <= range.largest) return std::nullopt;
  return std::to_wstring(range.largest);
}

std::optional<std::wstring> ClampAtEnd(const std::wstring& typed, NumberRange range) {
  const std::optional<long long> value = DigitsValue(typed);
  if (!value || *value < range.least) return std::to_wstring(range.least);
  if (*value > range.largest) return std::to_wstring(range.largest);
  // "007" is 7: the box shows the number as it is stored.
  if (std::to_wstring(*value) != typed) return std::to_wstring(*value);
  return std::nullopt;
}
