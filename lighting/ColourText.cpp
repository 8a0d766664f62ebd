#include "lighting/ColourText.h"

#include <cstdio>

std::optional<int> StoredColourOfText(std::string text) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return std::nullopt;
  }
  const int rgb = static_cast<int>(std::stoul(text, nullptr, 16));
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::string ColourText(std::uint32_t stored) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
  return text;
}
