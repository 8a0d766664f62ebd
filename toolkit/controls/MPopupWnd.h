#pragma once
// A pop-up window that hosts controls for the control that opened it (its
// parent object): the drop-down of a combo box, the context menu.  It has
// no frame, is not managed by the window manager and closes when it loses
// activation, on Escape and on a press outside it.
//
// On X a pop-up is an override-redirect window, which the window manager
// never activates; so while it is shown it holds the display's pointer and
// keyboard (platform::Window::GrabInput): keys come here, and a press
// anywhere else arrives here with a point outside the client area.
//
// Thread-safety: UI thread only.
#include "toolkit/core/MDialog.h"

class MPopupWnd : public MDialog {
 public:
  explicit MPopupWnd(MObject* parent);
  ~MPopupWnd() override;

  bool IsPopUp() const override { return true; }
  platform::WindowKind GetWindowKind() const override { return platform::WindowKind::Menu; }
  const wchar_t* GetClassNameW() const override { return L"MPopupWnd"; }

  MObject* GetParent() const { return m_parentObject; }
  void SetParent(MObject* parent) { m_parentObject = parent; }
  // Asks the window to close (a posted WM_CLOSE).
  virtual void CloseWindow();
  void SetupBackTranslucent(COLORREF colourKey, int alpha) {
    m_colourKey = colourKey;
    m_alpha = alpha;
  }

  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  int OnInitDialog() override;
  int OnCreate() override;
  int OnNcActivate(int active) override;
  int OnPaint() override { return 0; }
  long OnControlUpdate(CRect rect, int flag, MControl* control) override;

 protected:
  // Keys the pop-up handles before its controls (arrows, Enter); non-zero
  // when handled.  Escape is handled by the pop-up itself.
  virtual int OnPopupKey(unsigned vk) {
    (void)vk;
    return 0;
  }

  MObject* m_parentObject = nullptr;
  COLORREF m_colourKey = 0xF1F1F1;
  int m_alpha = 255;
  bool m_closing = false;
};
