#pragma once
// The words the keyboard core answers with, by their number in the
// language files, and where it reads them: the language in force for what
// it says, English for the stable names scripts use (a light mode is found
// by its English name in every language).  Any thread: the lookups read
// files and nothing else.
#include <functional>
#include <string>
#include <vector>

struct ServiceTexts {
  // A text of the language in force.
  std::function<std::wstring(int id)> shown;
  // The same text in English.
  std::function<std::wstring(int id)> english;

  // Text `id` of the language in force with each "%s" replaced, in order,
  // by `values`.
  std::wstring Say(int id, const std::vector<std::wstring>& values = {}) const;
};

// Numbers of the core's refusals in the language files.
namespace ServiceText {
constexpr int NoSuchLightMode = 1500;   // There is no light mode named %s.
constexpr int NotASetting = 1501;       // Light mode %s has no %s (it takes: %s).
constexpr int OutOfRange = 1502;        // %s is a number from %s to %s.
constexpr int NeedsCable = 1503;        // Light mode %s needs the cable.
constexpr int NotADirection = 1504;     // The direction of light mode %s is %s.
constexpr int NotAColour = 1505;        // %s is RRGGBB, six hexadecimal digits.
constexpr int NoSchemes = 1506;         // Colour schemes belong to a light mode with per-key colours ...
constexpr int NotConnected = 1507;      // The keyboard is not connected.
constexpr int DirectNeedsCable = 1508;  // The direct mode needs the keyboard connected by cable ...
constexpr int StoreRefused = 1509;      // The settings database could not store the change ...
constexpr int NoSuchMacro = 1510;       // Macro %s does not exist.
constexpr int DelayTypes = 1511;        // The delay type is 1 (as recorded), 2 (none) or 3 (fixed).
constexpr int NoDirectLight = 1512;     // This keyboard cannot show colours streamed from the computer.
constexpr int Or = 1513;                // %s or %s
constexpr int NoSuchProfile = 1520;      // Profile %s does not exist.
constexpr int NoSuchKey = 1521;          // The keyboard has no key named %s.
constexpr int NoSuchFunction = 1522;     // There is no function named %s.
constexpr int ActionWords = 1523;        // The action is run, url, type or profile ...
constexpr int ShortcutNumbers = 1524;    // The shortcut number is 1 to %s.
constexpr int StoreUnusable = 1525;      // The settings file cannot be used (%s) ...
constexpr int StoreReadOnly = 1526;      // The settings file can only be read ...
constexpr int DiskFull = 1527;           // The disk that holds the settings is full ...
constexpr int OnlyProfile = 1528;        // The only profile cannot be deleted.
}  // namespace ServiceText
