#include "tools/taviui-gallery/ShotDialog.h"

#include <cstring>
#include <vector>

#include "platform/UiLoop.h"

namespace gallery {

long ShotDialog::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  const long result = MDialog::OnWindowMessage(msg, wParam, lParam);
  if (msg == platform::WM_PAINT && !m_painted) {
    m_painted = true;
    if (!m_screenshot.empty()) {
      m_exitCode = SaveScreenshot() ? 0 : 1;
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

bool ShotDialog::SaveScreenshot() {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!GetNativeWindow()->CaptureContents(pixels, w, h)) return false;
  Canvas shot(w, h);
  if (!shot.IsValid()) return false;
  for (int y = 0; y < h; ++y) {
    std::memcpy(shot.Bits() + static_cast<size_t>(y) * shot.Stride(), &pixels[static_cast<size_t>(y) * w],
                static_cast<size_t>(w) * 4);
  }
  shot.MarkDirty();
  return shot.SavePng(m_screenshot);
}

}  // namespace gallery
