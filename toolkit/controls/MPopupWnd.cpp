#include "toolkit/controls/MPopupWnd.h"

#include "platform/UiLoop.h"
#include "platform/VirtualKeys.h"

using namespace platform;

MPopupWnd::MPopupWnd(MObject* parent) : m_parentObject(parent) {}

MPopupWnd::~MPopupWnd() {
  if (Window* window = GetNativeWindow()) window->ReleaseInput();
}

void MPopupWnd::CloseWindow() {
  if (m_closing || !GetSafeHwnd()) return;
  m_closing = true;
  // Input goes back to the other windows at once, not when the close
  // message is handled.
  GetNativeWindow()->ReleaseInput();
  PostMessageW(WM_CLOSE, 0, 0);
}

int MPopupWnd::OnInitDialog() {
  m_paintManager.Init(GetNativeWindow(), this);
  m_paintManager.EnableWndDrag(0);
  m_client = GetClientRect();
  InitUI(m_client);
  return 1;
}

int MPopupWnd::OnCreate() {
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return 1;
}

int MPopupWnd::OnNcActivate(int active) {
  if (!active) CloseWindow();
  return 0;
}

long MPopupWnd::OnControlUpdate(CRect rect, int flag, MControl* control) {
  return m_paintManager.OnControlUpdate(rect, flag, control);
}

long MPopupWnd::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  switch (msg) {
    case WM_SHOWWINDOW:
      if (wParam && !m_closing) GetNativeWindow()->GrabInput();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      const CPoint point(LowWord(lParam), HighWord(lParam));
      if (!GetClientRect().PtInRect(point)) {
        // A press elsewhere closes the pop-up and goes nowhere else, as
        // with the menus of other desktop programs.
        CloseWindow();
        return 0;
      }
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (static_cast<int>(wParam) == VirtualKey::Escape) {
        CloseWindow();
        return 0;
      }
      if (OnPopupKey(wParam)) return 0;
      break;
    default:
      break;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}
