#include "toolkit/controls/CComboBoxWnd.h"

#include "platform/VirtualKeys.h"
#include "toolkit/controls/CComboBoxList.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {
constexpr DWORD kBackColour = 0x130D09;
constexpr DWORD kBorderColour = 0xFDA810;
}  // namespace

CComboBoxWnd::CComboBoxWnd(MObject* combo, unsigned scrollV, unsigned scrollH)
    : MPopupWnd(combo), m_scrollV(scrollV), m_scrollH(scrollH) {}

CComboBoxWnd::~CComboBoxWnd() = default;

void CComboBoxWnd::InitUI(CRect client) {
  m_paintManager.SetBackColor(kBackColour, kBorderColour);
  m_paintManager.SetLayeredWindow(1);
  if (m_scrollV || m_scrollH) m_paintManager.SetScrollResID(m_scrollV, m_scrollH);
  CRect area = client;
  area.DeflateRect(3, 6);
  m_list = dynamic_cast<CComboBoxList*>(
      m_paintManager.CreateControl(this, L"CComboBoxList", kListId, area, L"", 1, 1));
}

long CComboBoxWnd::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if (id == kListId && code == CN_CLICK) {
    if (m_parentObject) m_parentObject->OnBaseMessage(0, CN_CLICK, wParam, lParam);
    CloseWindow();
  }
  return 0;
}

int CComboBoxWnd::OnDestroy() {
  if (m_parentObject) m_parentObject->OnBaseMessage(0, kPopupClosed, 0, 0);
  return 0;
}

int CComboBoxWnd::OnPopupKey(unsigned vk) {
  if (!m_list) return 0;
  const int key = static_cast<int>(vk);
  if (key == VirtualKey::Up || key == VirtualKey::Down) {
    m_list->MoveSelection(key == VirtualKey::Down ? 1 : -1);
    return 1;
  }
  if (key == VirtualKey::Return) {
    // Enter with nothing selected closes without a choice.
    if (!m_list->ChooseSelection()) CloseWindow();
    return 1;
  }
  return 0;
}
