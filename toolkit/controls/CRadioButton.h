#pragma once
// A radio button: a check box that, once chosen, unchecks the other radio
// buttons of its group (same parent, same group name; the empty name is a
// group too).  CN_CLICK when clicked, CN_TOGGLE with the check when chosen
// by keyboard.
// Thread-safety: UI thread.
#include "toolkit/controls/CCheckButton.h"

class CRadioButton : public CCheckButton {
 public:
  CRadioButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"RadioButton"; }
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  // Enter or Space choose this button; the arrows choose the previous or
  // next button of the group (in reading order) and take the focus there.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  int SetCheck(int check) override;
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  // Sets check and state and redraws, without the group and even when
  // disabled.
  void SetControlCheck(int check);
  void SetGroupName(const wchar_t* name) { m_group = name ? name : L""; }
  const CString& GetGroupName() const { return m_group; }
  // Unchecks the other members of the group; 0 without a parent.
  int ResetGroupCheck();

 private:
  CString m_group;
};
