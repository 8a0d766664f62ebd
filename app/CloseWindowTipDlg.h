#pragma once
// The question what the close button does: hide the window to the tray or
// end the program.  Confirming stores the choice as "exit_mode" ("1" hide,
// "2" exit).  Enter confirms; Escape, and closing the dialog from outside,
// leave it without storing anything.
// UI thread.
#include "toolkit/core/MDialog.h"

class CloseWindowTipDlg : public MDialog {
 public:
  static constexpr wchar_t kWindowTitle[] = L"CloseWindowTipDlg";
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 200;
  // Control ids.
  static constexpr unsigned kHeading = 30;
  static constexpr unsigned kHideChoice = 31;
  static constexpr unsigned kExitChoice = 32;
  static constexpr unsigned kConfirm = 33;
  static constexpr unsigned kNoTrayNote = 34;
  // Taller by the note that says where a hidden window goes without a tray.
  static constexpr int kNoteHeight = 44;

  // Where "hide" takes the window when no tray shows its icon.
  enum class HideTarget { Tray, TaskBar, Withdrawn };

  explicit CloseWindowTipDlg(HideTarget hideTarget = HideTarget::Tray);
  ~CloseWindowTipDlg() override;

  int OnInitDialog() override;
  void InitUI(CRect client) override;
  void UISize(CRect client) override { (void)client; }
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  int OnDestroy() override { return 0; }

  // The choice stored by confirming (1 or 2); 0 while not confirmed.
  int Chosen() const { return m_chosen; }

 private:
  void Confirm();

  HideTarget m_hideTarget;

  int m_chosen = 0;
};

// Runs the question modally over `owner` (may be null), centred.  Without a
// tray it says beforehand where "hide" takes the window.  Returns the
// confirmed choice, 1 (hide) or 2 (exit), also when storing it failed; 0
// when the question was left without an answer.
int AskCloseBehaviour(MWindow* owner, CloseWindowTipDlg::HideTarget hideTarget = CloseWindowTipDlg::HideTarget::Tray);
