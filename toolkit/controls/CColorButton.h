#pragma once
// A colour swatch that acts as a radio button among the swatches of its
// group (same parent, same group name): pressing it checks it and unchecks
// the others.  Drawn as the colour with a frame in hover and pressed, or in
// border mode as the colour inside a light and a dark ring; a checked
// swatch shows the pressed state.  The mouse, keyboard and state handling
// are the push button's: CN_PRESS on a press inside, CN_CLICK on a release
// inside after it.
// Thread-safety: UI thread.
#include "toolkit/controls/MButton.h"

class CColorButton : public MButton {
 public:
  CColorButton(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  const wchar_t* GetClassNameW() const override { return L"ColorButton"; }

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

 protected:
  void DrawState(Canvas& cache, const CRect& column, int state) override;
  int ShownState() const override { return m_check ? 2 : m_state; }
  // A checked swatch stays pressed until another one is chosen.
  bool FollowsHover() const override { return m_state != 2; }
  // Checks this swatch and unchecks the rest of its group.
  void OnActivated() override;

  COLORREF m_colour = 0xFFFFFF;
  int m_check = 0;
  bool m_border = false;
  CString m_group;
};
