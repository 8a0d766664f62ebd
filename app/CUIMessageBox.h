#pragma once
// The program's own message box: a small skinned modal dialog with a title,
// a message and one button (style 0) or a yes/no pair (style 4).  Tab moves
// the focus between the buttons; Enter (like Space) presses the focused
// button, and with no button focused the box's default one; Escape closes
// it like "no".
// UI thread.
#include <string>

#include "toolkit/core/MDialog.h"

class CUIMessageBox : public MDialog {
 public:
  // A screen reader reads a message box as an alert, its text at once.
  platform::AccessibleRole GetAccessibleRole() const override { return platform::AccessibleRole::Alert; }
  static constexpr int kStyleOk = 0;
  static constexpr int kStyleYesNo = 4;
  // The window title every message box carries; the controller closes
  // boxes left open by this title.
  static constexpr wchar_t kWindowTitle[] = L"MessageBox";
  // The button Enter presses while no button has the focus.  A question
  // whose "yes" destroys something defaults to "no", so that Enter typed
  // out of habit loses nothing.
  enum class DefaultButton { First, No };

  CUIMessageBox(std::wstring title, std::wstring message, int style, DefaultButton defaultButton = DefaultButton::First);
  // The message of the innermost box ShowMessageBox has on screen; empty
  // while none shows.  What a box says can be read without its pixels.
  static std::wstring ShownMessage();
  ~CUIMessageBox() override;

  int OnInitDialog() override;
  void InitUI(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  int OnDestroy() override { return 0; }

 private:
  std::wstring m_title;
  std::wstring m_message;
  int m_style = kStyleOk;
  DefaultButton m_defaultButton = DefaultButton::First;
};

// Shows a box over `owner` (may be null) and returns 1 for the first button,
// 2 for "no", for Escape, and when the box is closed from outside.
int ShowMessageBox(MWindow* owner, const std::wstring& message, const std::wstring& title, int style,
                   CUIMessageBox::DefaultButton defaultButton = CUIMessageBox::DefaultButton::First);
