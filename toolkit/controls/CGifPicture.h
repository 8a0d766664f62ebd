#pragma once
// An animated picture: the frames of a GIF, one frame every fifth
// periodic tick of the window (50 ms at the usual 10 ms period), stretched
// to the control.  It can run on its own or only while the pointer is over
// it.  Sends no notifications.
// Thread-safety: UI thread (the window's periodic tick arrives there too).
#include "toolkit/core/MControlFont.h"

class CGifPicture : public MControlFont {
 public:
  CGifPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void InitControl(PaintManager* manager) override;
  void DrawControl(Canvas& dc, CRect clip) override;
  int OnControlTimer() override;
  bool WantsTicks() const override { return m_running && m_frameCount >= 2; }
  int OnControlMouseMove(unsigned flags, CPoint point) override;
  // Takes the file through the window's registry; the count is not used.
  // Returns 0 (as it always has).
  int SetImage(const wchar_t* file, int count) override;
  using MControlFont::SetImage;
  // 0 for a picture of fewer than two frames.
  int SetRunState(int run, int frame);
  void SetMouseMoveActive(bool on) { m_hoverActive = on; }
  int GetFrameCount() const { return m_frameCount; }
  int GetCurrentFrame() const { return m_frame; }
  bool IsRunning() const { return m_running; }

  static constexpr int kTicksPerFrame = 5;

 private:
  int m_frameCount = 0;
  int m_frame = 0;
  bool m_running = false;
  int m_ticks = 0;
  bool m_hoverActive = false;
  bool m_hovered = false;
};
