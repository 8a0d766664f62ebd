#pragma once
// A colour as people write it, "RRGGBB" (a '#' before it is taken), and
// the stored layout 0x00BBGGRR with red in the low byte.  The bus and
// kestrelctl read the same words.  Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>

// The stored colour of `text`; nothing for anything but six hexadecimal
// digits.
std::optional<int> StoredColourOfText(std::string text);
// The stored colour as "RRGGBB".
std::string ColourText(std::uint32_t stored);
