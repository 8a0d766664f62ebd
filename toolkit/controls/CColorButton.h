#pragma once
// A colour swatch that acts as a radio button among the swatches of its
// group (same parent, same group name): pressing it checks it and unchecks
// the others.  Drawn as the colour with a frame in hover and pressed, or in
// border mode as the colour inside a light and a dark ring.  CN_PRESS on a
// press inside, CN_CLICK on a release inside after it.
// Thread-safety: UI thread.
#include "toolkit/core/MControlFont.h"

class CColorButton : public MControlFont {
 public:
  CColorButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"ColorButton"; }
  void DrawControl(Canvas& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  int SetControlFocus(int focus) override;
  void SetControlEnabled(int enabled) override;

  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }
  int GetCheck() const { return m_check; }
  // Only when enabled; returns the check.
  int SetCheck(int check);
  void SetControlCheck(int check);
  int ResetGroupCheck();
  void SetGroupName(const wchar_t* name) { m_group = name ? name : L""; }
  const CString& GetGroupName() const { return m_group; }
  void SetVisibleBorder(bool on);
  int GetState() const { return m_state; }

 protected:
  void SetState(int state);
  void Choose();

  int m_state = 0;
  COLORREF m_colour = 0xFFFFFF;
  int m_check = 0;
  bool m_border = false;
  CString m_group;
};
