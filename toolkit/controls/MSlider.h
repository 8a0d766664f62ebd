#pragma once
// A horizontal slider: a track picture (upper half the filled part, lower
// half the empty track), a thumb picture (normal and hovered slices) and an
// optional "title + value" text.  While the value changes by mouse it sends
// CN_POSITION with the value; every release sends CN_CLICK.
// Thread-safety: UI thread.
#include <memory>

#include "toolkit/core/Image.h"
#include "toolkit/core/MControlFont.h"

class MSlider : public MControlFont {
 public:
  MSlider(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlScroll(int kind, unsigned down, CPoint point) override;
  // Left and Down lower the value by one, Right and Up raise it, Home and
  // End go to the ends; each change is reported as a drag and its release
  // are (CN_POSITION, then CN_CLICK).
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  // Takes the value as the keys do, reporting it the same way.
  bool SetAccessibleValue(double value) override;

  // The thumb picture from the skin folder (two slices side by side).
  int SetThumbImage(const wchar_t* file);
  // Above the maximum gives the maximum; a negative or unchanged value does
  // nothing.  Returns the progress.  Sends nothing.
  int SetProgress(int value);
  int GetProgress() const { return m_progress; }
  void SetMinProgress(int value);
  void SetMaxProgress(int value);
  int GetMinProgress() const { return m_min; }
  int GetMaxProgress() const { return m_max; }
  void SetShowText(int on);
  void SetScale(int scale) { m_scale = scale; }
  int GetState() const { return m_state; }
  CRect GetThumbRect() const { return m_thumb; }
  // Sets the value under the point (window coordinates) and reports it.
  void MoveThumbPos(CPoint point);

 protected:
  int TrackWidth() const;
  void PlaceThumb();

  int m_min = 0;
  int m_max = 10;
  int m_progress = 0;
  int m_state = 0;
  std::unique_ptr<Image> m_thumbImage;
  int m_thumbWidth = 36;
  int m_thumbHeight = 36;
  CRect m_thumb;
  int m_showText = 1;
  int m_scale = 1;
};
