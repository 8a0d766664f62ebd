#include "tools/taviui-gallery/ShotDialog.h"

#include "platform/UiLoop.h"
#include "tools/taviui-gallery/WindowPicture.h"

namespace gallery {

long ShotDialog::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  const long result = MDialog::OnWindowMessage(msg, wParam, lParam);
  if (msg == platform::WM_SHOWWINDOW && wParam) m_shown = true;
  // The first paint comes before the window is mapped; the picture is read
  // from the screen with the first paint once it shows.
  if (msg == platform::WM_PAINT && !m_painted && m_shown) {
    m_painted = true;
    if (!m_screenshot.empty()) {
      m_exitCode = SaveWindowPicture(*GetNativeWindow(), m_screenshot) ? 0 : 1;
      DoOK();
    } else {
      OnFirstPaint();
    }
  }
  return result;
}

int ShotDialog::Run(const wchar_t* title, int width, int height) {
  if (!Create(0, title, platform::WS_POPUP, 0, CRect(0, 0, width, height))) return 1;
  CenterWindow(nullptr);
  return ShowModal(platform::SW_SHOW) < 0 ? 1 : ExitCode();
}

}  // namespace gallery
