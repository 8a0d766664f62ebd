#pragma once
// The key bubble: a layered pop-up of 190 x 100 pixels standing centred
// above a key, showing a title and two lines on the skin's tip picture in
// the toolkit's embedded font.  Made by the keyboard picture on its first
// hover and destroyed with it.
// Thread-safety: UI thread.
#include <memory>

#include "toolkit/core/Canvas.h"
#include "toolkit/core/Image.h"
#include "toolkit/core/MWindow.h"

class CKeyboardTips : public MWindow {
 public:
  static constexpr int kWidth = 190;
  static constexpr int kHeight = 100;
  static constexpr ARGB kTitleColour = 0xFFC8C8C8;
  static constexpr ARGB kTextColour = 0xFFFFFFFF;
  // The platform's timer that hides the bubble.
  static constexpr unsigned kHideTimer = 10;

  CKeyboardTips();
  ~CKeyboardTips() override;

  bool IsPopUp() const override { return true; }
  platform::WindowKind GetWindowKind() const override { return platform::WindowKind::Tooltip; }
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;

  // Makes the window (hidden) with the owner's window as its owner and loads
  // the background picture (skin-relative; missing: a plain dark body).
  bool CreateTips(platform::WindowHandle owner, const CString& background);
  // Stores the texts and the anchor (screen point: centre of the key's top
  // edge); an unchanged call does nothing, an empty title only stores.
  // Otherwise the bubble moves above the anchor and is drawn again.
  void SetAirBladderMsg(const CString& title, const CString& text1, const CString& text2, CPoint anchor);

  const CString& GetTitle() const { return m_title; }
  const CString& GetText1() const { return m_text1; }
  const CString& GetText2() const { return m_text2; }
  CPoint GetAnchor() const { return m_anchor; }
  // How often the bubble has been laid out and drawn (moves and repaints).
  int GetRenderCount() const { return m_renders; }
  const Canvas& GetImage() const { return m_image; }

 private:
  void Render();

  CString m_title;
  CString m_text1;
  CString m_text2;
  CPoint m_anchor{-1, -1};
  std::unique_ptr<Image> m_background;
  Canvas m_image;
  int m_renders = 0;
};
