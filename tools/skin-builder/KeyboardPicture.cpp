#include <algorithm>
#include <filesystem>
#include <vector>
#include <fstream>
#include <iterator>
#include <string>

#include "Canvas.h"
#include "Glyphs.h"
#include "Outputs.h"
#include "SkinCatalog.h"
#include "app/Language.h"
#include "model/DeviceDescription.h"
#include "model/KeyCapLabels.h"
#include "platform/TextConvert.h"

using namespace theme;

namespace {

constexpr std::uint32_t kFnCode = 0xAF;
constexpr char kLabelFont[] = "Open Sans Semibold";

// The glyph a key icon of the layout stands for, drawn on the cap.
bool IconGlyph(const std::wstring& icon, Glyph& glyph) {
  const struct {
    const wchar_t* file;
    Glyph glyph;
  } table[] = {
      {L"key_icon_mute.png", Glyph::Mute},        {L"key_icon_volume_down.png", Glyph::VolumeDown},
      {L"key_icon_volume_up.png", Glyph::VolumeUp}, {L"key_icon_play.png", Glyph::PlayPause},
      {L"key_icon_windows.png", Glyph::Windows},  {L"key_icon_menu.png", Glyph::Menu},
      {L"key_icon_up.png", Glyph::TriangleUp},    {L"key_icon_down.png", Glyph::TriangleDown},
      {L"key_icon_left.png", Glyph::TriangleLeft}, {L"key_icon_right.png", Glyph::TriangleRight},
  };
  for (const auto& entry : table) {
    if (icon == entry.file) {
      glyph = entry.glyph;
      return true;
    }
  }
  return false;
}

void DrawCase(cairo_t* cr, int w, int h, const KeyRect& keys) {
  // The case: a dark brushed shell with a lit rim.
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 16);
  SetVerticalGradient(cr, 0, h, Hex(0x1D2734), Hex(0x0B1017));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x33465C));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  RoundedRect(cr, 4, 3.5, w - 8, h - 7, 14);
  SetColor(cr, kWhite, 0.05);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // The plate under the keys, a little below the shell's surface.
  const double m = 6;
  RoundedRect(cr, keys.left - m, keys.top - m, keys.right - keys.left + 2 * m,
              keys.bottom - keys.top + 2 * m, 8);
  SetColor(cr, Hex(0x05080C));
  cairo_fill_preserve(cr);
  SetColor(cr, kAccent, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // Under-glow along the front edge.
  cairo_pattern_t* glow = cairo_pattern_create_linear(0, h - 12, 0, h);
  cairo_pattern_add_color_stop_rgba(glow, 0, kAccent.r, kAccent.g, kAccent.b, 0);
  cairo_pattern_add_color_stop_rgba(glow, 1, kAccent.r, kAccent.g, kAccent.b, 0.35);
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 16);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

// The largest of the usual label sizes at which `label` fits the cap's face,
// down to a smallest that stays legible: a language's longer word ("Bloq
// Mayús" for "Caps Lock") is drawn smaller rather than cut.
double LabelSize(cairo_t* cr, const std::string& label, double faceWidth) {
  constexpr double kSmallest = 7.5;
  double size = label.size() <= 1 ? 15 : (label.size() <= 3 ? 12.5 : 10.5);
  while (size > kSmallest && TextWidth(cr, label, kLabelFont, size) > faceWidth) size -= 0.5;
  return size;
}

void DrawKeyCap(cairo_t* cr, const KeyItem& key, const std::wstring& shownLabel) {
  const double x = key.rect.left, y = key.rect.top;
  const double w = key.rect.right - key.rect.left, h = key.rect.bottom - key.rect.top;
  if (w <= 4 || h <= 4) return;
  // Skirt, then the dished top face set back from the front edge.
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 6);
  SetVerticalGradient(cr, y, y + h, Hex(0x141B25), Hex(0x0A0E14));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x263547));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  RoundedRect(cr, x + 4, y + 3, w - 8, h - 10, 5);
  SetVerticalGradient(cr, y + 3, y + h - 7, Hex(0x263243), Hex(0x1A2330));
  cairo_fill(cr);
  cairo_move_to(cr, x + 8, y + 3.5);
  cairo_line_to(cr, x + w - 8, y + 3.5);
  SetColor(cr, kWhite, 0.10);
  cairo_stroke(cr);

  const std::string label = platform::ToUtf8(shownLabel);
  const double faceX = x + 4, faceY = y + 3, faceW = w - 8, faceH = h - 10;
  Glyph glyph{};
  const bool hasGlyph = IconGlyph(key.icon, glyph);
  const Rgb labelColour = key.code == kFnCode ? kAccentBright : Hex(0xE8EEF5);
  const double size = LabelSize(cr, label, faceW);

  if (!label.empty() && hasGlyph) {
    // A function key with a media legend: the name above, the Fn layer's
    // icon below in the accent colour.
    DrawText(cr, label, kLabelFont, size, faceX, faceY + 1, faceW, faceH * 0.5, labelColour);
    SetColor(cr, kAccent);
    const double g = faceH * 0.42;
    DrawGlyph(cr, glyph, faceX + (faceW - g) / 2, faceY + faceH * 0.52, g, 2.2);
  } else if (hasGlyph) {
    SetColor(cr, labelColour);
    const double g = std::min(faceW, faceH) * 0.55;
    DrawGlyph(cr, glyph, faceX + (faceW - g) / 2, faceY + (faceH - g) / 2, g, 2.0);
  } else if (!label.empty()) {
    DrawText(cr, label, kLabelFont, size, faceX, faceY, faceW, faceH, labelColour);
  }
}

// The layout's picture with the caps reading `labels` (one per key), at its
// own size and at double size for scaled screens (DoubleSizeName).
bool WritePicture(const std::string& skinFolder, const std::string& name, const KeyboardLayout& layout,
                  const KeyRect& bounds, const std::vector<std::wstring>& labels) {
  bool ok = true;
  for (const int scale : {1, 2}) {
    Canvas canvas(layout.Width() * scale, layout.Height() * scale);
    cairo_scale(canvas.Cr(), scale, scale);
    DrawCase(canvas.Cr(), layout.Width(), layout.Height(), bounds);
    for (std::size_t k = 0; k < layout.Keys().size(); ++k) DrawKeyCap(canvas.Cr(), layout.Keys()[k], labels[k]);
    ok = canvas.SavePng(skinFolder + "/" + (scale == 1 ? name : DoubleSizeName(name))) && ok;
  }
  return ok;
}

// The languages of `languageFolder`: the numbers of its .lan files.
std::vector<int> Languages(const std::string& languageFolder) {
  std::vector<int> languages;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(languageFolder, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".lan") continue;
    const std::string stem = path.stem().string();
    if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 6) continue;
    languages.push_back(std::stoi(stem));
  }
  std::sort(languages.begin(), languages.end());
  return languages;
}

}  // namespace

bool WriteKeyboardPicture(const std::string& skinFolder, const std::string& layoutPath,
                          const std::string& languageFolder, std::string& pictureName) {  std::ifstream in(layoutPath, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DeviceFeatures features;
  KeyboardLayout layout;
  const DescriptionLoad load = ReadDeviceDescriptionText(platform::FromUtf8(bytes), features, layout);
  if (!load.loaded || !load.keyboard_found || layout.Width() <= 0 || layout.Height() <= 0 ||
      layout.Image().empty()) {
    return false;
  }

  KeyRect bounds{layout.Width(), layout.Height(), 0, 0};
  for (const KeyItem& key : layout.Keys()) {
    bounds.left = std::min(bounds.left, key.rect.left);
    bounds.top = std::min(bounds.top, key.rect.top);
    bounds.right = std::max(bounds.right, key.rect.right);
    bounds.bottom = std::max(bounds.bottom, key.rect.bottom);
  }
  if (layout.Keys().empty()) bounds = {0, 0, layout.Width(), layout.Height()};

  pictureName = std::string(kKeyboardFolder) + platform::ToUtf8(layout.Image());
  std::vector<std::wstring> labels;
  for (const KeyItem& key : layout.Keys()) labels.push_back(key.name);
  bool ok = WritePicture(skinFolder, pictureName, layout, bounds, labels);
  if (languageFolder.empty()) return ok;

  // A picture of its own for each language whose keyboards print other
  // words on some caps; the others show the layout's picture.
  const std::wstring folder = platform::FromUtf8(languageFolder) + L"/";
  const TextLookup english = [&](int id) {
    return ReadLanguageString(folder, kFallbackLanguage, kLanguageSection, id);
  };
  for (const int language : Languages(languageFolder)) {
    if (language == kFallbackLanguage) continue;
    const TextLookup shown = [&](int id) { return ReadLanguageString(folder, language, kLanguageSection, id); };
    std::vector<std::wstring> worded;
    for (const KeyItem& key : layout.Keys()) worded.push_back(KeyCapLabel(key, shown, english));
    if (worded == labels) continue;
    const std::string name =
        std::string(kKeyboardFolder) + platform::ToUtf8(LanguagePictureName(layout.Image(), language));
    ok = WritePicture(skinFolder, name, layout, bounds, worded) && ok;
  }
  return ok;
}
