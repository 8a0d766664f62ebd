#include "app/LayoutPicture.h"

#include <filesystem>

#include "app/AppContext.h"
#include "app/KeySpeech.h"
#include "app/Language.h"
#include "model/KeyCapLabels.h"
#include "model/KeyDescription.h"
#include "model/KeyboardLayout.h"
#include "platform/TextConvert.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/SkinFolder.h"

namespace {

std::wstring Shown(int id) { return GetLanguageString(kLanguageSection, id); }

std::wstring English(int id) { return ReadLanguageString(LanguageFolder(), kFallbackLanguage, kLanguageSection, id); }

std::wstring Describe(const KeyItem& key) { return DescribeKey(key, Shown); }

// The picture whose caps read as the language's keyboards print them, when
// the skin has one for the language in force; else the layout's own.
std::wstring PictureFile(const KeyboardLayout& layout) {
  const std::wstring worded = L"keyboard\\" + LanguagePictureName(layout.Image(), LanguageId);
  std::error_code error;
  if (std::filesystem::is_regular_file(platform::ToUtf8(SkinFolder::SkinFile(worded)), error)) return worded;
  return L"keyboard\\" + layout.Image();
}

}  // namespace

void ShowLayout(KeyboardCtrl& keyboard, const KeyboardLayout& layout) {
  keyboard.ClearItem();
  keyboard.SetKeySpeech(SpeakKey);
  keyboard.SetKeyboardImage(PictureFile(layout));
  keyboard.SetWidthAndHeight(layout.Width(), layout.Height());
  for (const KeyItem& key : layout.Keys()) {
    keyboard.AddKeyItem(KeyCapLabel(key, Shown, English).c_str(), Describe(key).c_str(), key.code,
                        CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
  }
}

void DescribeLayoutKeys(KeyboardCtrl& keyboard, const KeyboardLayout& layout) {
  keyboard.SetKeyboardImage(PictureFile(layout));
  for (KEY_INFO* item : keyboard.GetKeyItems()) {
    for (const KeyItem& key : layout.Keys()) {
      if (key.code == item->keyCode) {
        item->label = KeyCapLabel(key, Shown, English);
        item->description = Describe(key);
        break;
      }
    }
  }
}
