#pragma once
// The one check of what a key's software action carries (the program it
// starts, the address it opens, the text it types), whichever door it came
// through: the custom key page, kestrelctl, the bus.  The value lands in
// the store, in the key's tip and in exchange files; a character that
// breaks a file or a terminal, or shows as other text than it is, has no
// place in it.  Pure functions; any thread.
#include <string>
#include <string_view>

// The longest action value, in characters: far above a program's command
// line or an address people type, far below what would swell every file
// the value is written to.
inline constexpr int kMaxActionValueLength = 2048;

enum class ActionKind { Program, Address, Text, Other };

// What is wrong with an action's value, in the order it is checked.
enum class ActionValueProblem {
  None,
  Empty,
  // A control character (line break, tab, escape ...) or a mark that
  // changes the direction of the text around it (U+202E and the like), or
  // a code point no file can hold (a lone surrogate, U+FFFE, U+FFFF).
  ControlCharacter,
  TooLong,
  // An address with a scheme other than http, https or mailto
  // (javascript:, file:, data: ...).
  AddressScheme,
};

ActionValueProblem CheckActionValue(ActionKind kind, std::wstring_view value);

// The scheme an address names ("https" of "https://a.org", "mailto" of
// "mailto:a@b.org"), lower case; empty for an address without one
// ("kestrel.org", "localhost:8080/x").
std::wstring AddressScheme(std::wstring_view address);
