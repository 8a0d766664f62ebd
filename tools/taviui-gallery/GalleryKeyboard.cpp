#include "tools/taviui-gallery/GalleryKeyboard.h"

#include <algorithm>
#include <vector>

#include "app/KeyFunctionItems.h"
#include "app/LayoutPicture.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/MPanel.h"
#include "toolkit/core/SkinFolder.h"
#include "tools/taviui-gallery/ShotDialog.h"

namespace gallery {

namespace {

class KeyboardDialog : public ShotDialog {
 public:
  KeyboardDialog(int mode, std::string screenshot) : ShotDialog(std::move(screenshot)), m_mode(mode) {}

  void InitUI(CRect client) override {
    GetPaintManager().SetBackColor(RGB(24, 28, 36), RGB(60, 70, 90));
    const std::wstring folder = SkinFolder::ApplicationDirectory();
    const Configuration configuration = ReadConfiguration(folder);
    DeviceFeatures features;
    KeyboardLayout layout;
    LoadDeviceDescription(folder, 101, configuration.keyboards, features, layout);
    const CRect rect(10, 20, client.right - 10, client.bottom - 20);
    auto* keyboard = static_cast<KeyboardCtrl*>(CreateControl(L"KeyboardCtrl", 1, rect, L"", 1, 1));
    if (!keyboard) return;
    ShowLayout(*keyboard, layout);
    keyboard->SetKeyboardCtrlMode(m_mode);
    const std::vector<KEY_INFO*> keys = keyboard->GetKeyItems();
    const int count = static_cast<int>(keys.size());
    switch (m_mode) {
      case 101:
        // A few assigned keys and a selected one.
        for (DWORD code : {0x04u, 0x16u, 0x07u, 0x29u, 0x2Cu}) keyboard->SetKeyCheck(code, 1);
        keyboard->SetSelectItem(count / 2);
        break;
      case 102: {
        // One frame of a wave: the outline fades from left to right.
        std::vector<uint8_t> frame(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - 230 * i / count);
        keyboard->SetLightModeData(frame.data(), count);
        break;
      }
      case 103:
      case 104:
        // A rainbow across the keys, as painted colours or music would give.
        for (KEY_INFO* key : keys) {
          const int x = key->rect.left * 6 * 255 / std::max(1, layout.Width());
          const int phase = x / 255, t = x % 255;
          const uint8_t up = static_cast<uint8_t>(t), down = static_cast<uint8_t>(255 - t);
          const COLORREF colours[] = {RGB(255, up, 0), RGB(down, 255, 0), RGB(0, 255, up),
                                      RGB(0, down, 255), RGB(up, 0, 255), RGB(255, 0, down)};
          keyboard->SetKeyColor(key->keyCode, colours[phase % 6]);
        }
        if (m_mode == 103) keyboard->SetKeyColor(0x2C, 0);  // one key switched off
        break;
      default:
        break;
    }
  }

 private:
  int m_mode;
};

class KeyFunctionDialog : public ShotDialog {
 public:
  using ShotDialog::ShotDialog;

  void InitUI(CRect client) override {
    PaintManager& pm = GetPaintManager();
    pm.SetBackColor(RGB(24, 28, 36), RGB(60, 70, 90));
    auto* panel = new MPanel(this, 10, CRect(0, 0, client.right, client.bottom), 1);
    panel->SetManager(&pm);
    panel->InitControl(&pm);
    pm.AddControl(panel, 1);
    auto* list = static_cast<KeyFuncControl*>(
        panel->CreateControl(L"KeyFuncControl", 69, CRect(20, 30, client.right - 20, client.bottom - 20), L"", 1, 1));
    if (!list) return;
    panel->Relayout();
    list->SetImage(L"img_customkey.png", 4);
    list->SetFont(L"", 12, kFontStyleRegular);
    list->InitItemInfo(KeyFunctionItems());
    list->SetItemCheckByItemData(4, 0, 0);
  }
};

}  // namespace

int RunKeyboard(int mode, const std::string& screenshot) {
  KeyboardDialog dialog(mode, screenshot);
  return dialog.Run(L"TaviUI gallery keyboard", kKeyboardWindowWidth, kKeyboardWindowHeight);
}

int RunKeyFunctions(const std::string& screenshot) {
  KeyFunctionDialog dialog(screenshot);
  return dialog.Run(L"TaviUI gallery key functions", kKeyFuncWindowWidth, kKeyFuncWindowHeight);
}

}  // namespace gallery
