// The light page's answer to a screen cast that did not start or did not
// last: the user refused the desktop's question, or the stream ended (the
// monitor unplugged, the sharing stopped from the desktop, PipeWire gone).
// The screen mode then shows nothing, so the page goes back to the mode
// shown before it (the keyboard gets that mode again) and tells the user.
#include "app/CUIMessageBox.h"
#include "app/pages/LightPage.h"
#include "app/pages/PageHost.h"
#include "lighting/ScreenLight.h"
#include "toolkit/controls/DListBox.h"

namespace {

constexpr int kScreenCastTitle = 1370;
constexpr int kScreenCastRefused = 1371;
constexpr int kScreenCastLost = 1372;

}  // namespace

void LightPage::OnScreenLightEnded(ScreenLightState state) {
  // A screen that cannot be read is said on the page itself.
  ShowScreenNotice();
  if (state != ScreenLightState::Refused && state != ScreenLightState::Lost) return;
  // Another mode was chosen meanwhile: nothing to take back.
  if (!m_model || !m_view.screen) return;
  int back = m_lastOrdinaryMode;
  if (back < 0) {
    // Started in the screen mode: the first mode of the list that is not
    // a live one.
    if (DListBox* list = ModeList()) {
      for (int i = 0; i < list->GetItemCount() && back < 0; ++i) {
        LightSetting row;
        const int mode = static_cast<int>(list->GetItemData(i));
        if (m_model->Setting(mode, row)) {
          const LightModeView view = ViewOfLightMode(row, m_owner.GetDeviceType());
          if (!view.screen && !view.music) back = mode;
        }
      }
    }
  }
  if (back >= 0) ChooseMode(back);
  ShowMessageBox(&m_owner.Window(), Text(state == ScreenLightState::Refused ? kScreenCastRefused : kScreenCastLost),
                 Text(kScreenCastTitle), CUIMessageBox::kStyleOk);
}
