#include "model/KeyCapLabels.h"

#include "model/KeyboardLayout.h"

namespace {

struct CapText {
  std::uint32_t code;
  int textId;
};

// The caps whose word differs between the keyboards of different
// languages: the editing, navigation and modifier keys.
constexpr CapText kCapTexts[] = {
    {0x29, 1610},  // Esc
    {0x46, 1611},  // PrtSc
    {0x47, 1612},  // ScrLk
    {0x48, 1613},  // Pause
    {0x2A, 1614},  // Backspace
    {0x49, 1615},  // Ins
    {0x4A, 1616},  // Home
    {0x4B, 1617},  // PgUp
    {0x2B, 1618},  // Tab
    {0x4C, 1619},  // Del
    {0x4D, 1620},  // End
    {0x4E, 1621},  // PgDn
    {0x39, 1622},  // Caps Lock
    {0x28, 1623},  // Enter
    {0xE1, 1624},  // left Shift
    {0xE5, 1624},  // right Shift
    {0xE0, 1625},  // left Ctrl
    {0xE4, 1625},  // right Ctrl
    {0xE2, 1626},  // left Alt
    {0xE6, 1627},  // right Alt, AltGr on most keyboards outside the US
};

}  // namespace

int KeyCapTextId(std::uint32_t code) {
  for (const CapText& cap : kCapTexts) {
    if (cap.code == code) return cap.textId;
  }
  return 0;
}

std::wstring KeyCapLabel(const KeyItem& key, const TextLookup& shown, const TextLookup& english) {
  const int id = KeyCapTextId(key.code);
  // A cap drawn as a picture (the arrows, the menu key) has no label to
  // replace.
  if (id == 0 || key.name.empty()) return key.name;
  const std::wstring word = shown(id);
  return !word.empty() && word != english(id) ? word : key.name;
}

std::wstring LanguagePictureName(const std::wstring& image, int languageId) {
  const std::size_t dot = image.rfind(L'.');
  const std::size_t slash = image.find_last_of(L"/\\");
  const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  const std::wstring stem = hasExtension ? image.substr(0, dot) : image;
  const std::wstring extension = hasExtension ? image.substr(dot) : std::wstring();
  return stem + L"." + std::to_wstring(languageId) + extension;
}
