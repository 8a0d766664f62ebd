#pragma once
// A picture of its own (not shared through the window's registry), shown
// one of six ways: aligned at its size, tiled, stretched, as a frame with
// one margin, as a frame with four margins, or a part of it stretched.
// Sends no notifications.
// Thread-safety: UI thread.
#include <memory>
#include <string>

#include "toolkit/core/Image.h"
#include "toolkit/core/MControlFont.h"

enum enumShowMode {
  SHOW_MODE_ALIGN = 0,
  SHOW_MODE_TILE = 1,
  SHOW_MODE_STRETCH = 2,
  SHOW_MODE_FRAME = 3,
  SHOW_MODE_FRAME_MID = 4,
  SHOW_MODE_CUSTOM = 5,
};

class MPicture : public MControlFont {
 public:
  MPicture(MObject* parent, unsigned id, CRect rect, int visible, int enabled);

  void DrawControl(Canvas& dc, CRect clip) override;
  // Loads the file from the skin folder (slice width = width / count) and
  // redraws; 0 when it cannot be loaded (nothing is shown then).
  int SetImage(const wchar_t* file, int count) override;
  using MControlFont::SetImage;
  // 0 when nothing changes.
  int SetShowMode(enumShowMode mode, int margin);
  enumShowMode GetShowMode() const { return m_mode; }
  void SetShowModeMID(int left, int top, int right, int bottom);
  void SetCustomRect(CRect source);
  const Image* GetOwnImage() const { return m_own.get(); }
  // A large picture decoded from its file when drawn (the window's
  // background) is let go this long after it was last drawn, and decoded
  // again when next drawn: an idle window draws nothing, and would
  // otherwise hold the pixels for as long as it lives.  Decoding again
  // takes tens of milliseconds, so a window in use (a hover, a page read
  // for a few seconds) keeps them.
  static constexpr size_t kReleaseBytes = 1 << 20;
  static constexpr unsigned kReleaseAfterMs = 10000;
  int OnControlTimer() override;

 private:
  static constexpr unsigned kReleaseTimer = 0x5E1E;
  std::unique_ptr<Image> m_own;
  std::wstring m_ownFile;
  int m_ownSlice = 0;
  int m_ownHeight = 0;
  int m_ownCount = 1;
  enumShowMode m_mode = SHOW_MODE_ALIGN;
  int m_margin = 4;
  int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  CRect m_custom;
};
