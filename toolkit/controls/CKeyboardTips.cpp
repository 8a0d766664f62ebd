#include "toolkit/controls/CKeyboardTips.h"

#include "platform/UiScale.h"
#include "platform/Window.h"
#include "toolkit/core/FontRegistry.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/SkinFolder.h"

namespace {
constexpr int kFrameMargin = 6;
constexpr int kTextLeft = 10;

TextFont EmbeddedFont(int pixels) {
  FontRegistry::EnsureEmbeddedFont();
  return TextFont{FontRegistry::kEmbeddedFontFamily, pixels, kFontStyleRegular};
}
}  // namespace

CKeyboardTips::CKeyboardTips() = default;

CKeyboardTips::~CKeyboardTips() = default;

bool CKeyboardTips::CreateTips(platform::WindowHandle owner, const CString& background) {
  if (GetSafeHwnd()) return true;
  m_background = MRender::LoadImageFromFile(SkinFolder::SkinFile(background));
  // Hidden until the first key asks for it.
  const DWORD style = platform::WS_POPUP | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN | 0x80;
  const DWORD exStyle =
      platform::WS_EX_LAYERED | platform::WS_EX_TOPMOST | platform::WS_EX_TOOLWINDOW | platform::WS_EX_NOACTIVATE;
  return Create(owner, L"KeyboardTip Window", style, exStyle, CRect(0, 0, kWidth, kHeight)) != 0;
}

void CKeyboardTips::SetAirBladderMsg(const CString& title, const CString& text1, const CString& text2,
                                     CPoint anchor) {
  if (title == m_title && text1 == m_text1 && text2 == m_text2 && anchor == m_anchor) return;
  m_title = title;
  m_text1 = text1;
  m_text2 = text2;
  m_anchor = anchor;
  if (m_title.empty()) return;
  const int left = anchor.x - kWidth / 2;
  const int top = anchor.y - kHeight;
  MoveWindow(CRect(left, top, left + kWidth, top + kHeight));
  Render();
  InvalidateRect(nullptr, 0);
}

void CKeyboardTips::Render() {
  ++m_renders;
  m_image = Canvas(kWidth, kHeight, platform::GetUiScale());
  if (!m_image.IsValid()) return;
  // The picture is a frame over the window less its last column and row.
  const CRect body(0, 0, kWidth - 1, kHeight - 1);
  if (m_background) {
    MRender::DrawImageFrame(m_image, m_background.get(), body, 0, 0, m_background->GetWidth(),
                            m_background->GetHeight(), kFrameMargin);
  } else {
    m_image.FillRect(body, 0xE0202020);
  }
  if (m_title.empty()) return;
  TextFormat format;
  format.horizontal = TextAlign::Center;
  format.vertical = TextAlign::Center;
  format.singleLine = true;
  format.ellipsis = true;
  const int right = kWidth - kTextLeft;
  m_image.DrawText(m_title, CRect(kTextLeft, 8, right, 28), EmbeddedFont(14), format, kTitleColour);
  m_image.DrawText(m_text1, CRect(kTextLeft, 35, right, 55), EmbeddedFont(14), format, kTextColour);
  m_image.DrawText(m_text2, CRect(kTextLeft, 63, right, 87), EmbeddedFont(18), format, kTextColour);
}

long CKeyboardTips::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  switch (msg) {
    case platform::WM_PAINT: {
      platform::Window* window = GetNativeWindow();
      if (!m_image.IsValid()) Render();
      if (m_image.IsValid()) {
        window->Present(m_image.Bits(), m_image.Stride(), m_image.PixelWidth(), m_image.PixelHeight(),
                        window->GetUpdateRect());
      }
      return 0;
    }
    case platform::WM_KILLFOCUS:
      ShowWindow(platform::SW_HIDE);
      return 0;
    case platform::WM_TIMER:
      if (wParam == kHideTimer) {
        ShowWindow(platform::SW_HIDE);
        return 0;
      }
      break;
    default:
      break;
  }
  return MWindow::OnWindowMessage(msg, wParam, lParam);
}
