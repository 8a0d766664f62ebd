#pragma once
// The busy indicator shown over the main window while the worker writes to
// the keyboard: a 102 x 102 modal dialog with an animated picture.  The
// worker's end of the task closes it (DoOK, through the UI thread).
// UI thread.
#include "toolkit/core/MDialog.h"

class WaitDlg : public MDialog {
 public:
  static constexpr wchar_t kWindowTitle[] = L"WaitDlg";
  static constexpr int kSize = 102;

  WaitDlg();
  ~WaitDlg() override;

  int OnInitDialog() override;
  void InitUI(CRect client) override;
  long OnMessage(unsigned, unsigned, unsigned, long) override { return 0; }
  int OnDestroy() override { return 0; }

  // Creates the window centred on `owner` and runs it until it is closed.
  // Returns the dialog's result (-1 when it could not be created).
  int ShowOver(MWindow& owner);

 private:
  MControl* m_animation = nullptr;
};
