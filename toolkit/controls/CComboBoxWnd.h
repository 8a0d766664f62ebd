#pragma once
// The drop-down of a combo box: a pop-up window (MPopupWnd) holding one
// CComboBoxList (id 88).  A chosen entry reaches the combo box as
// OnMessage(0, CN_CLICK, index, CComboBoxList::kChosen) and the pop-up
// closes; when its window goes, the combo hears OnMessage(0, kPopupClosed).
// Up, Down and Enter work on the list while it is open.
// Ownership: the combo box owns it (one at a time).
// Thread-safety: UI thread only.
#include "toolkit/controls/MPopupWnd.h"

class CComboBoxList;
class MControl;

class CComboBoxWnd : public MPopupWnd {
 public:
  static constexpr unsigned kListId = 88;
  // The code the combo hears when the drop-down has gone.
  static constexpr unsigned kPopupClosed = 22;

  CComboBoxWnd(MObject* combo, unsigned scrollV, unsigned scrollH);
  ~CComboBoxWnd() override;

  const wchar_t* GetClassNameW() const override { return L"CComboBoxWnd"; }
  platform::WindowKind GetWindowKind() const override { return platform::WindowKind::DropDown; }
  CComboBoxList* GetList() const { return m_list; }

  void InitUI(CRect client) override;
  void UISize(CRect client) override { (void)client; }
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  int OnDestroy() override;

 protected:
  int OnPopupKey(unsigned vk) override;

 private:
  CComboBoxList* m_list = nullptr;
  unsigned m_scrollV;
  unsigned m_scrollH;
};
