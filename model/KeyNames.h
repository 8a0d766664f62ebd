#pragma once
// Keys and functions as scripts name them: kestrelctl's words, which the
// session bus interface takes too.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyFunctionCatalog.h"

class KeyboardLayout;

// How scripts write a key code: "0x04".
std::string CodeText(int code);

// A key code written as a script writes it: "0x" and hexadecimal digits.
// Plain numbers are names ("1" is the 1 key), never codes.
std::optional<int> ParseKeyCode(const std::string& word);

// A key of the layout by its label ("A", "1", "F5", "Space", "Fn"),
// description, keypad name ("kp1", "kp+", "kpenter") or code ("0x04"); case
// does not matter.
std::optional<int> ResolveKey(const KeyboardLayout& layout, const std::string& word);
// What the tool prints for a key.
std::wstring KeyName(const KeyboardLayout& layout, int code);

// The keypad's keys by the names after "kp" ("1", "+", "enter" ...).
struct KeypadName {
  const char* name;
  int code;
};
const std::vector<KeypadName>& KeypadNames();

using TextLookup = std::function<std::wstring(int)>;

// A function-list entry by code ("0x7F"), by its command name ("mute"), by
// its key label ("F5", "1" for the digit key), by keypad name ("kp1") or by
// its description in the language ("Mute").
const KeyFunctionEntry* ResolveFunction(const std::string& word, const TextLookup& text);
// The description stored with an assignment of `entry`.
std::wstring FunctionDescription(const KeyFunctionEntry& entry, const TextLookup& text);
