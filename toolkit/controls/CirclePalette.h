#pragma once
// The colour wheel: its picture scaled to the control and a small round
// thumb.  A press anywhere on the wheel (within 65 pixels of the centre)
// moves the thumb there; dragging moves it on.  Each move sends CN_COLOR
// with the picked colour (COLORREF) in lParam.
// Thread-safety: UI thread.
#include "toolkit/core/MControlFont.h"

class CirclePalette : public MControlFont {
 public:
  CirclePalette(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;

  // Moves the thumb to the point (window coordinates) when it lies within
  // kRadius of the centre; returns 0.
  int MoveThumbPos(CPoint point);
  int GetDistanse(CPoint point) const;
  // Puts the thumb where the wheel shows the colour's hue and saturation
  // (its brightness aside), without a notification: the wheel follows a
  // colour chosen elsewhere.  Nothing when it is the colour picked last.
  void ShowColour(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }
  CRect GetThumbRect() const { return m_thumb; }
  int GetState() const { return m_state; }

  static constexpr int kRadius = 65;

 private:
  // The wheel picture's colour under a window point.
  COLORREF ColourAt(CPoint point) const;

  int m_state = 0;
  CRect m_thumb;
  COLORREF m_colour = 0x0000FF;
  // Whether the thumb stands where the wheel shows m_colour (not at its
  // first place).
  bool m_thumbShowsColour = false;
  CPoint m_last;
};
