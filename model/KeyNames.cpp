#include "model/KeyNames.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "model/KeyCodes.h"
#include "model/KeyboardLayout.h"
#include "platform/TextConvert.h"

namespace {

std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

// Lower case without blanks, so "capslock" finds "Caps Lock".
std::wstring Lower(const std::wstring& text) {
  std::wstring folded;
  for (wchar_t c : text) {
    if (c != L' ') folded += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  }
  return folded;
}

bool Same(const std::wstring& a, const std::wstring& b) { return !a.empty() && Lower(a) == Lower(b); }

// "kp1" and "KP+" to the keypad's key codes.
std::optional<int> KeypadCode(const std::string& word) {
  if (word.size() < 3 || (word[0] != 'k' && word[0] != 'K') || (word[1] != 'p' && word[1] != 'P')) {
    return std::nullopt;
  }
  const std::wstring rest = Lower(Wide(word.substr(2)));
  for (const auto& keypad : KeypadNames()) {
    if (rest == Wide(keypad.name)) return keypad.code;
  }
  return std::nullopt;
}

// The digit keys of the main block: a bare digit is always one of them,
// never the keypad's key of the same label.
std::optional<int> DigitCode(const std::string& word) {
  if (word.size() != 1 || word[0] < '0' || word[0] > '9') return std::nullopt;
  return word[0] == '0' ? 0x27 : 0x1E + (word[0] - '1');
}

}  // namespace

std::string CodeText(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code) & 0xFFFFu);
  return text;
}

std::optional<int> ParseKeyCode(const std::string& word) {
  if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return std::nullopt;
  const char* begin = word.c_str() + 2;
  if (*begin == '+' || *begin == '-' || *begin == ' ') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 16);
  if (errno != 0 || end == begin || *end != '\0' || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

const std::vector<KeypadName>& KeypadNames() {
  static const std::vector<KeypadName> names = {
      {"1", 0x59}, {"2", 0x5A}, {"3", 0x5B}, {"4", 0x5C},     {"5", 0x5D}, {"6", 0x5E}, {"7", 0x5F},
      {"8", 0x60}, {"9", 0x61}, {"0", 0x62}, {".", 0x63},     {"/", 0x54}, {"*", 0x55}, {"-", 0x56},
      {"+", 0x57}, {"enter", 0x58},
  };
  return names;
}

std::optional<int> ResolveKey(const KeyboardLayout& layout, const std::string& word) {
  std::optional<int> code = ParseKeyCode(word);
  if (!code) code = DigitCode(word);
  if (!code) code = KeypadCode(word);
  if (code) {
    for (const auto& key : layout.Keys()) {
      if (static_cast<int>(key.code) == *code) return *code;
    }
    return std::nullopt;
  }
  const std::wstring wanted = Wide(word);
  // Labels first, then descriptions and the other names of a key, so that
  // "1" is the digit's key and not a key whose description holds a 1.
  for (const auto& key : layout.Keys()) {
    if (Same(key.name, wanted)) return static_cast<int>(key.code);
  }
  for (const auto& key : layout.Keys()) {
    const int code = static_cast<int>(key.code);
    const KeyFunctionEntry* entry = FindKeyFunction(code);
    if (Same(key.description, wanted) || Same(KeyCodeLabel(code), wanted) ||
        (entry != nullptr && Same(entry->label, wanted))) {
      return code;
    }
  }
  return std::nullopt;
}

std::wstring KeyName(const KeyboardLayout& layout, int code) {
  for (const auto& key : layout.Keys()) {
    if (static_cast<int>(key.code) != code) continue;
    if (!key.name.empty()) return key.name;
    if (!key.description.empty()) return key.description;
  }
  const std::wstring label = KeyCodeLabel(code);
  return label.empty() ? Wide(CodeText(code)) : label;
}

const KeyFunctionEntry* ResolveFunction(const std::string& word, const TextLookup& text) {
  std::optional<int> code = ParseKeyCode(word);
  if (!code) code = DigitCode(word);
  if (!code) code = KeypadCode(word);
  if (code) return FindKeyFunction(*code);
  const std::wstring wanted = Wide(word);
  for (const auto& entry : KeyFunctionCatalog()) {
    if (Same(entry.commandName, wanted) || Same(entry.label, wanted)) return &entry;
  }
  for (const auto& entry : KeyFunctionCatalog()) {
    if (entry.descriptionTextId != 0 && Same(text(entry.descriptionTextId), wanted)) return &entry;
  }
  return nullptr;
}

std::wstring FunctionDescription(const KeyFunctionEntry& entry, const TextLookup& text) {
  if (!entry.label.empty()) return entry.label;
  const std::wstring description = text(entry.descriptionTextId);
  return description.empty() ? entry.commandName : description;
}
