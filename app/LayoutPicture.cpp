#include "app/LayoutPicture.h"

#include "model/KeyboardLayout.h"
#include "toolkit/controls/KeyboardCtrl.h"

void ShowLayout(KeyboardCtrl& keyboard, const KeyboardLayout& layout) {
  keyboard.ClearItem();
  keyboard.SetKeyboardImage(L"keyboard\\" + layout.Image());
  keyboard.SetWidthAndHeight(layout.Width(), layout.Height());
  for (const KeyItem& key : layout.Keys()) {
    keyboard.AddKeyItem(key.name.c_str(), key.description.c_str(), key.code,
                        CRect(key.rect.left, key.rect.top, key.rect.right, key.rect.bottom), key.icon);
  }
}
