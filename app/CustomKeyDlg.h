#pragma once
// The custom key dialog: gives the selected key a macro (type 3) or one of
// the fifteen numbered functions (type 7).  A 660 x 360 modal dialog over
// the main window with the key's name, the kind (one fixed entry) and the
// choices of that kind; the store button (or Enter) stores the choice
// through KeyAssignmentRules and ends the dialog with 1, the close button
// (or Escape) ends it with nothing stored.  A refused choice (an empty
// macro, a full profile) is told in a message box and the dialog stays.
// UI thread.
#include <string>

#include "macros/MacroRules.h"
#include "store/KeyAssignmentRules.h"
#include "toolkit/core/MDialog.h"

class CustomKeyDlg : public MDialog {
 public:
  static constexpr wchar_t kWindowTitle[] = L"CustomKeyDlg";
  static constexpr int kWidth = 660;
  static constexpr int kHeight = 360;
  static constexpr int kTypeMacro = 3;
  static constexpr int kTypeFunction = 7;

  static constexpr unsigned kBackground = 30;
  static constexpr unsigned kTitle = 31;
  static constexpr unsigned kClose = 32;
  static constexpr unsigned kPanel = 33;
  static constexpr unsigned kKeyName = 34;
  static constexpr unsigned kAssignLabel = 35;
  static constexpr unsigned kKind = 36;
  static constexpr unsigned kChoices = 37;
  static constexpr unsigned kValueField = 38;
  static constexpr unsigned kShift = 39;
  static constexpr unsigned kCtrl = 40;
  static constexpr unsigned kWin = 41;
  static constexpr unsigned kAlt = 42;
  static constexpr unsigned kOpenFile = 43;
  static constexpr unsigned kStore = 44;

  // `keys` stores the choice; `macros` lists the macros to choose from.
  CustomKeyDlg(KeyAssignmentRules keys, MacroRules macros, std::wstring keyName, int keyCode, int profile, int type);
  ~CustomKeyDlg() override;

  // Shows the dialog centred on `owner` and returns 1 when an assignment
  // was stored, else 2 (also when it could not be made).
  int ShowOver(MWindow& owner);

  int OnInitDialog() override;
  void InitUI(CRect client) override;
  void UISize(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  int OnDestroy() override { return 0; }

  // Stores the chosen entry; false (dialog still open) when refused.
  bool StoreChoice();

 private:
  std::wstring Text(int id) const;
  void FillChoices();

  KeyAssignmentRules m_keys;
  MacroRules m_macros;
  std::wstring m_keyName;
  int m_keyCode = 0;
  int m_profile = 0;
  int m_type = kTypeMacro;
};
