#pragma once
// The range of a number box and what becomes of a number typed into it.
// A number above the largest is the largest as soon as it is typed (more
// digits could only make it larger); one below the least is the least once
// the edit ends, not while typing, since the first digits of 1024 are below
// 1024.  Pure functions; any thread.
#include <optional>
#include <string>

struct NumberRange {
  int least = 0;
  int largest = 0;
};

// The text the box shows instead of `typed` while the user types, or
// nothing when `typed` stands (empty, not a number, or not above the
// largest).
std::optional<std::wstring> ClampWhileTyping(const std::wstring& typed, NumberRange range);

// The text the box shows instead of `typed` once the edit ends, or nothing
// when `typed` is a number in range.  Empty or not a number ends as the
// least.
std::optional<std::wstring> ClampAtEnd(const std::wstring& typed, NumberRange range);
