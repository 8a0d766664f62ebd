#include "app/LayoutPicture.h"

#include "app/KeySpeech.h"
#include "app/Language.h"
#include "model/KeyDescription.h"
#include "model/KeyboardLayout.h"
#include "toolkit/controls/KeyboardCtrl.h"

namespace {

std::wstring Describe(const KeyItem& key) {
  return DescribeKey(key, [](int id) { return GetLanguageString(kLanguageSection, id); });
}

}  // namespace

void ShowLayout(KeyboardCtrl& keyboard, const KeyboardLayout& layout) {
  keyboard.ClearItem();
  keyboard.SetKeySpeech(SpeakKey);
  keyboard.SetKeyboardImage(L"keyboard\\" + layout.Image());
  keyboard.SetWidthAndHeight(layout.Width(), layout.Height());
  for (const KeyItem& key : layout.Keys()) {
    keyboard.AddKeyItem(key.name.c_str(), Describe(key).c_str(), key.code,
                        CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
  }
}

void DescribeLayoutKeys(KeyboardCtrl& keyboard, const KeyboardLayout& layout) {
  for (KEY_INFO* item : keyboard.GetKeyItems()) {
    for (const KeyItem& key : layout.Keys()) {
      if (key.code == item->keyCode) {
        item->description = Describe(key);
        break;
      }
    }
  }
}
