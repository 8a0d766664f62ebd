#pragma once
// A text label: alignment, one line or wrapped lines, an optional picture
// before the text, a marked run drawn in its own colour, a one-pixel shadow
// and an optional background fill.  Created disabled by the factory, so it
// never takes a press or the wheel.  Sends no notifications.
// Thread-safety: UI thread.
#include "toolkit/core/MControlFont.h"

class MText : public MControlFont {
 public:
  MText(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible);

  void DrawControl(Canvas& dc, CRect clip) override;
  void SetControlTitle(const wchar_t* title) override;

  // The run to mark, looked for from `start` on.
  void SetMarkText(const wchar_t* mark);
  void SetMarkText(const wchar_t* mark, ARGB colour, int start);
  void SetMarkText(const wchar_t* title, const wchar_t* mark, ARGB colour, int start);
  void SetTitleMarkText(const wchar_t* title, const wchar_t* mark);
  const CString& GetMarkText() const { return m_mark; }
  void EnableTextBack(int on, ARGB colour);
  void EnableMultiLine(int on);
  void EnableShadow(int on);
  void EnableVCenter(int on);
  void SetShadowColor(ARGB colour) { m_shadowColour = colour; }
  // Height of the text as laid out in the control's width (wrapped when
  // multi-line).
  int GetVirtualHeight();

 private:
  void DrawRuns(Canvas& dc, const CRect& rect, const TextFont& font);
  void DrawTextShadowed(Canvas& dc, const std::wstring& text, const CRect& rect, const TextFont& font,
                        const TextFormat& format, ARGB colour);

  int m_textBack = 0;
  ARGB m_backColour = 0xFF000000;
  ARGB m_shadowColour = 0xFF000000;
  ARGB m_markColour = 0xFF000000;
  CString m_mark;
  int m_markStart = 0;
  int m_multiLine = 0;
  int m_vCenter = 0;
  int m_shadow = 0;
  int m_virtualHeight = 0;
};
