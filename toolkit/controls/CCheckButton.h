#pragma once
// A check box: an eight-state picture (unchecked normal, hover, pressed,
// disabled, then the same four checked) with its title to the right.  A
// click flips the check and sends CN_CLICK; Space while it has the focus
// (or its hot key) flips it and sends CN_TOGGLE with the new check.
// Thread-safety: UI thread.
#include "toolkit/core/MControlFont.h"

class CCheckButton : public MControlFont {
 public:
  CCheckButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  void DrawControl(Canvas& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  // Enter or Space flip the box; the parent hears a click, as from the
  // pointer, and then the key toggle.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  int SetControlFocus(int focus) override;
  void SetControlEnabled(int enabled) override;
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  bool DoAccessibleAction(int item, int action) override;
  // Stores the picture without a redraw.
  int SetImage(const wchar_t* file, int states) override;
  using MControlFont::SetImage;

  int GetCheck() const { return m_check; }
  // Nothing changes on a disabled control; returns the check state.
  virtual int SetCheck(int check);
  int GetState() const { return m_state; }

 protected:
  // Whether the key is the hot key or Space with the focus.
  bool IsToggleKey(unsigned vk, unsigned modifiers) const;
  int Base() const { return m_check ? 4 : 0; }
  void SetState(int state, int flag);

  int m_state = 0;
  int m_check = 0;
};
