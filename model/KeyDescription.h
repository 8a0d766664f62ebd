#pragma once
// What a key of the keyboard picture is called for the user, in the
// language in force: the heading of the custom key dialog and the tip over
// a key of the picture.  The device description names its keys in English
// ("Letter Q", "Left Shift"); where the language has words for a key (the
// letters, digits and punctuation, the arrows, the modifiers' sides, the
// space bar, the menu key and the functions printed beside F9-F12) those
// are used, else the file's own text, which for the remaining keys is the
// name printed on keys everywhere ("Escape", "F5", "Caps Lock"), else the
// key's label.  Pure; any thread.
#include <string>

#include "model/KeyNames.h"

struct KeyItem;

// Language texts the descriptions are made of.
namespace KeyDescriptionText {
constexpr int Letter = 1471;       // "Letter %s"
constexpr int Digit = 1472;        // "Digit %s"
constexpr int LeftOf = 1473;       // "Left %s"
constexpr int RightOf = 1474;      // "Right %s"
constexpr int Arrow = 1475;        // "arrow", for LeftOf and RightOf
constexpr int UpArrow = 1476;
constexpr int DownArrow = 1477;
constexpr int Space = 1478;
constexpr int Application = 1479;  // the menu key
constexpr int Bracket = 1480;      // "bracket", for LeftOf and RightOf
constexpr int Grave = 1481;
constexpr int Minus = 1482;
constexpr int EqualsKey = 1483;
constexpr int Backslash = 1484;
constexpr int Semicolon = 1485;
constexpr int Apostrophe = 1486;
constexpr int Comma = 1487;
constexpr int Period = 1488;
constexpr int Slash = 1489;
}  // namespace KeyDescriptionText

std::wstring DescribeKey(const KeyItem& key, const TextLookup& text);
