#include "model/KeyDescription.h"

#include "model/KeyboardLayout.h"

namespace {

namespace T = KeyDescriptionText;

// The first "%s" of a language text replaced by `part`.
std::wstring Fill(const std::wstring& pattern, const std::wstring& part) {
  std::wstring filled = pattern;
  const std::size_t at = filled.find(L"%s");
  if (at != std::wstring::npos) filled.replace(at, 2, part);
  return filled;
}

// HID usages of the main block whose whole description is one text.
struct WholeText {
  std::uint32_t code;
  int textId;
};
constexpr WholeText kWholeTexts[] = {
    {0x2C, T::Space},     {0x2D, T::Minus},     {0x2E, T::EqualsKey},  {0x31, T::Backslash},
    {0x33, T::Semicolon}, {0x34, T::Apostrophe}, {0x35, T::Grave},     {0x36, T::Comma},
    {0x37, T::Period},    {0x38, T::Slash},      {0x52, T::UpArrow},   {0x51, T::DownArrow},
    {0x65, T::Application},
};

// The functions a keyboard prints beside F9-F12, known by the icon the
// device description gives the key; their words are the function list's.
struct FnFunction {
  const wchar_t* icon;
  int textId;
};
constexpr FnFunction kFnFunctions[] = {
    {L"key_icon_mute.png", 236},
    {L"key_icon_volume_down.png", 235},
    {L"key_icon_volume_up.png", 234},
    {L"key_icon_play.png", 230},
};

// The left and right modifiers (0xE0-0xE7: Ctrl, Shift, Alt, Windows).
std::wstring ModifierName(std::uint32_t code, const std::wstring& label) {
  // The Windows keys carry a picture, not a label.
  return (code & 3) == 3 ? std::wstring(L"Windows") : label;
}

}  // namespace

std::wstring DescribeKey(const KeyItem& key, const TextLookup& text) {
  const std::uint32_t code = key.code;
  const bool labelled = !key.name.empty();
  if (code >= 0x04 && code <= 0x1D && labelled) return Fill(text(T::Letter), key.name);
  if (code >= 0x1E && code <= 0x27 && labelled) return Fill(text(T::Digit), key.name);
  if (code >= 0xE0 && code <= 0xE7 && (labelled || (code & 3) == 3)) {
    return Fill(text(code < 0xE4 ? T::LeftOf : T::RightOf), ModifierName(code, key.name));
  }
  if (code == 0x2F || code == 0x30) return Fill(text(code == 0x2F ? T::LeftOf : T::RightOf), text(T::Bracket));
  if (code == 0x50 || code == 0x4F) return Fill(text(code == 0x50 ? T::LeftOf : T::RightOf), text(T::Arrow));
  for (const WholeText& whole : kWholeTexts) {
    if (whole.code == code) return text(whole.textId);
  }
  for (const FnFunction& fn : kFnFunctions) {
    if (labelled && key.icon == fn.icon) return key.name + L" / Fn: " + text(fn.textId);
  }
  return key.description.empty() ? key.name : key.description;
}
