#include "toolkit/controls/CFileDialog.h"

#include "platform/UiLoop.h"
#include "toolkit/core/ControlNotify.h"

using namespace platform;

CFileDialog::CFileDialog(FileDialogRequest request) : m_request(std::move(request)) {}

bool CFileDialog::Open(MWindow* owner) {
  const WindowHandle parent = owner ? owner->GetSafeHwnd() : 0;
  const std::wstring title = m_request.texts.title.empty() ? L"File" : m_request.texts.title;
  if (!Create(parent, title.c_str(), WS_POPUP, 0, CRect(0, 0, kWidth, kHeight))) return false;
  // The desktop names the dialog by its question, as the user reads it.
  SetCaption(title);
  CenterWindow(owner);
  return true;
}

bool CFileDialog::Ask(MWindow* owner, std::wstring& path) {
  if (!Open(owner)) return false;
  ShowModal();
  if (m_result != 1) return false;
  path = m_chosen;
  return true;
}

void CFileDialog::InitUI(CRect client) {
  m_browser = AddNew<CFileBrowser>(kBrowserId, client, m_request.mode, m_request.pattern, m_request.texts);
  if (!m_browser->OpenFolder(m_request.folder)) m_browser->OpenFolder(L"/");
  m_browser->SetName(m_request.name);
}

long CFileDialog::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if (id == kBrowserId && code == CN_CLICK && m_result == 0) {
    m_result = wParam == kFileBrowserAccepted ? 1 : 2;
    if (m_result == 1) m_chosen = m_browser->Chosen();
    if (m_result == 1) {
      DoOK();
    } else {
      DoCancel();
    }
    return 1;
  }
  return MDialog::OnMessage(id, code, wParam, lParam);
}

long CFileDialog::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  if (msg == WM_PAINT && !m_focused) {
    // Typing goes to the dialog from the moment it is seen; the first paint
    // comes once the window is mapped, when the focus can be given.
    m_focused = true;
    SetFocus();
  }
  if (m_browser && m_result == 0) {
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
      // A focused button takes Enter before the browser would accept.
      if (wParam != 0x09 && m_paintManager.OfferKeyToFocus(wParam)) return 1;
      const bool alt = (GetModifierState() & kModifierAlt) != 0;
      if (m_browser->Key(wParam, alt)) return 1;
    } else if (msg == WM_CHAR) {
      // Control combinations arrive as control characters and are not typed.
      if (m_browser->Char(static_cast<wchar_t>(wParam))) return 1;
    }
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}
