#pragma once
// "Activates for…": which programs make one profile current when their
// window comes to the front.  A modal dialog over the main window with the
// profile's rules, the programs that have open windows now (from the focus
// watcher), a field to type a program's window class, Add, Remove, a rule's
// On switch and "default profile for all other programs".  Every change is
// stored at once through ActivationRules; a refusal is told in a message
// box and the dialog stays.
//
// Keys: Tab and Shift+Tab reach every control; Enter in the field adds the
// typed program, Enter on a list row takes it (an open program into the
// field, a rule as the one Remove and On work on); Escape closes.  Neither
// Enter nor Escape ever removes anything.
// UI thread.
#include <string>
#include <vector>

#include "app/FocusProfiles.h"
#include "store/ActivationRules.h"
#include "toolkit/core/MDialog.h"

namespace platform {
class FocusWatcher;
}

class ActivationDlg : public MDialog {
 public:
  static constexpr wchar_t kWindowTitle[] = L"ActivationDlg";
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 530;

  // Control ids: 1360 to 1374.
  static constexpr unsigned kBackground = 1360;
  static constexpr unsigned kTitle = 1361;
  static constexpr unsigned kCloseIcon = 1362;
  static constexpr unsigned kFieldLabel = 1363;
  static constexpr unsigned kProgramField = 1364;
  static constexpr unsigned kAdd = 1365;
  static constexpr unsigned kRuleList = 1366;
  static constexpr unsigned kRemove = 1367;
  static constexpr unsigned kEnabled = 1368;
  static constexpr unsigned kOpenLabel = 1369;
  static constexpr unsigned kOpenList = 1370;
  static constexpr unsigned kDefault = 1371;
  static constexpr unsigned kNote = 1372;
  static constexpr unsigned kClose = 1373;
  static constexpr unsigned kPanel = 1374;
  // "Following windows through: …" and, on GNOME, how to enable the
  // shell extension.
  static constexpr unsigned kFeedLine = 1800;
  static constexpr unsigned kShellHint = 1801;

  // `watcher` may be null (nothing can be followed); `feed` is how the
  // program in front is followed now.
  ActivationDlg(ActivationRules rules, int profile, std::wstring profileName, const platform::FocusWatcher* watcher,
                FocusFeed feed);
  ~ActivationDlg() override;

  // Shows the dialog centred on `owner`; returns once it is closed.  True
  // when any rule or the default changed.
  bool ShowOver(MWindow& owner);

  int OnInitDialog() override;
  void InitUI(CRect client) override;
  void UISize(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  int OnDestroy() override { return 0; }

  // The dialog shown now, or null: a change made elsewhere while it is
  // open (through the bus) is shown in it at once.
  static ActivationDlg* Shown();
  // Shows the rules and the default as stored now, keeping the chosen rule
  // chosen while it is still there.
  void ShowStored();

  // What the buttons do; false when the rules refused it (told in a box).
  bool AddTyped();
  bool RemoveSelected();
  bool SetSelectedEnabled(bool enabled);
  bool SetDefault(bool on);

 private:
  std::wstring Text(int id) const;
  // A control of the dialog, inside its panel or not.
  MControl* Control(unsigned id);
  void FillRules();
  void FillOpenPrograms();
  void ShowSelectedRule();
  void ShowRefusal(int textId, int titleId);
  // The program of the rule row chosen; empty for none.
  std::wstring SelectedRule() const;

  ActivationRules m_activation;
  int m_profile;
  std::wstring m_profileName;
  const platform::FocusWatcher* m_watcher;
  FocusFeed m_feed;
  std::vector<std::wstring> m_rules;
  std::vector<bool> m_enabled;
  std::vector<std::wstring> m_open;
  int m_selectedRule = -1;
  bool m_changed = false;
};
