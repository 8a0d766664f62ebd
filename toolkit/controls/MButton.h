#pragma once
// A push button drawn from a four-state picture (normal, hover, pressed,
// disabled) stretched as a frame, with its title centred.  Notifies
// CN_PRESS on a press inside and CN_CLICK on a release inside after that
// press; Space or Enter while it has the keyboard focus sends both.
// Thread-safety: UI thread.
#include <memory>

#include "toolkit/core/Image.h"
#include "toolkit/core/MControlFont.h"

class MButton : public MControlFont {
 public:
  MButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled);

  void DrawControl(Canvas& dc, CRect clip) override;
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  int OnControlLButtonDown(unsigned flags, CPoint point) override;
  int OnControlLButtonUp(unsigned flags, CPoint point) override;
  int OnControlKeyDown(unsigned vk, unsigned repeat, unsigned modifiers) override;
  // Enter or Space press the button, as a click does.
  int OnFocusKey(unsigned vk, unsigned modifiers) override;
  int SetControlFocus(int focus) override;
  void SetControlEnabled(int enabled) override;
  void DescribeAccessible(platform::AccessibleDescription& out) const override;
  bool DoAccessibleAction(int item, int action) override;

  // A picture of its own from the skin folder, cut into `count` slices; 0
  // when it cannot be loaded.
  int SetIconImage(const wchar_t* file, int count);
  void SetFrameSize(int margin);
  // Where the title goes (control coordinates); empty = the whole control.
  void SetTextRect(CRect rect);
  int GetState() const { return m_state; }

 protected:
  void SetState(int state);
  // One state column of the cache.
  virtual void DrawState(Canvas& cache, const CRect& column, int state);
  void DrawIcon(Canvas& cache, const CRect& column, int state) const;
  // The state the mouse leaves the button in; CImageButton also moves its
  // balloon.
  virtual void OnStateChanged(int before) { (void)before; }
  // The state column shown (the current state unless a subclass shows a
  // checked state instead).
  virtual int ShownState() const { return m_state; }
  // Whether the mouse moving over the button changes its state (not while
  // the mouse is held down on it).
  virtual bool FollowsHover() const { return !m_pressed; }
  // A press or Space/Enter activated the button; called before CN_PRESS.
  virtual void OnActivated() {}

  int m_state = 0;
  std::unique_ptr<Image> m_icon;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  int m_iconCount = 0;
  int m_frameSize = 10;
  CRect m_textRect;
};
