#include "app/KeySpeech.h"

#include <algorithm>
#include <cmath>

#include "app/Language.h"

namespace {

// The language texts of the colour words, in hue order from red.
constexpr int kRed = 1710;
constexpr int kOrange = 1711;
constexpr int kYellow = 1712;
constexpr int kGreen = 1713;
constexpr int kCyan = 1714;
constexpr int kBlue = 1715;
constexpr int kPurple = 1716;
constexpr int kPink = 1717;
constexpr int kWhite = 1718;
constexpr int kOff = 1719;
// "%s: %s": a key's name and what it does.
constexpr int kNameAndFunction = 1720;

std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

// Fills the two %s of `pattern` in order.
std::wstring Fill(std::wstring pattern, const std::wstring& first, const std::wstring& second) {
  for (const std::wstring* filler : {&first, &second}) {
    const size_t at = pattern.find(L"%s");
    if (at == std::wstring::npos) break;
    pattern.replace(at, 2, *filler);
  }
  return pattern;
}

}  // namespace

std::wstring ColourWords(COLORREF colour) {
  const double red = (colour & 0xFF) / 255.0;
  const double green = ((colour >> 8) & 0xFF) / 255.0;
  const double blue = ((colour >> 16) & 0xFF) / 255.0;
  const double high = std::max({red, green, blue});
  const double low = std::min({red, green, blue});
  // A key lit too dimly to see reads as off; one without colour as white.
  if (high < 0.08) return Text(kOff);
  const double chroma = high - low;
  if (chroma < 0.2 * high) return Text(kWhite);
  double hue = 0;
  if (high == red) {
    hue = std::fmod((green - blue) / chroma + 6.0, 6.0);
  } else if (high == green) {
    hue = (blue - red) / chroma + 2.0;
  } else {
    hue = (red - green) / chroma + 4.0;
  }
  const double degrees = hue * 60.0;
  // The edges between neighbouring words, in degrees of hue.
  const struct {
    double below;
    int word;
  } bands[] = {{15, kRed}, {45, kOrange}, {70, kYellow}, {160, kGreen}, {200, kCyan},
               {255, kBlue}, {290, kPurple}, {335, kPink}, {361, kRed}};
  for (const auto& band : bands) {
    if (degrees < band.below) return Text(band.word);
  }
  return Text(kRed);
}

std::wstring SpeakKey(const KEY_INFO& key, int mode) {
  const std::wstring name = key.description.empty() ? key.label : key.description;
  if (mode == kKeyboardModeCustom || mode == kKeyboardModeMusic || mode == kKeyboardModePreview) {
    return ColourWords(key.colour);
  }
  // The tips say the kind of assignment ("Key function") over what it is
  // ("Play / Pause"): the second is what the user chose.
  const std::wstring& function = key.tip2.empty() ? key.tip1 : key.tip2;
  if (function.empty()) return {};
  return Fill(Text(kNameAndFunction), name, function);
}
