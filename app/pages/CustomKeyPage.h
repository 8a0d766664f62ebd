#pragma once
// The custom key page: the profile list with its five buttons (add, delete,
// rename, import, export), the keyboard picture with a tip on every
// assigned key, and the key function list.  A key is chosen on the picture
// and given a function from the list, or restored, disabled, or given a
// macro or numbered function through its context menu (the last two with
// CustomKeyDlg).  Every rule (limits, names, the Fn key) is KeyAssignment-
// Rules' and ProfileRules', which the command-line tool calls too; each
// stored change is followed by a key-assignment write and its wait dialog.
// The controller decides what the profile list and the tips show
// (LoadProfileList, ShowAssignments); the page puts it on its controls.
// UI thread.
#include <optional>
#include <string>
#include <vector>

#include "app/pages/Page.h"
#include "store/RuleResult.h"

class DListBox;
class KeyboardCtrl;
class KeyFuncControl;
class KeyAssignmentRules;

namespace CustomKeyId {
constexpr unsigned ButtonBar = 59;
constexpr unsigned Add = 60;
constexpr unsigned Delete = 61;
constexpr unsigned Rename = 62;
constexpr unsigned Import = 63;
constexpr unsigned Export = 64;
constexpr unsigned ListBack = 65;
constexpr unsigned ProfileList = 66;
constexpr unsigned Keyboard = 67;
constexpr unsigned FunctionList = 69;
}  // namespace CustomKeyId

// The items of the key's context menu (AppMessage::KeyMenuCommand).
namespace KeyMenuItem {
constexpr unsigned Restore = 606;
constexpr unsigned Disable = 607;
constexpr unsigned Macro = 608;
constexpr unsigned Function = 609;
}  // namespace KeyMenuItem

class CustomKeyPage final : public Page {
 public:
  static constexpr unsigned kProfileList = CustomKeyId::ProfileList;
  static constexpr unsigned kKeyboard = CustomKeyId::Keyboard;
  static constexpr unsigned kFunctionList = CustomKeyId::FunctionList;
  // The selected key while none is.
  static constexpr int kNoKey = 255;

  struct ProfileItem {
    int id = 0;
    std::wstring name;
  };
  // An assigned key: checked on the picture, with a bubble of these texts
  // (none when both are empty).
  struct KeyTip {
    int keyCode = 0;
    std::wstring title;
    std::wstring description;
  };

  explicit CustomKeyPage(PageHost& owner) : Page(owner, PageRange::CustomKey) {}

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  bool AcceptsCode(unsigned id, unsigned code) const override;
  void ApplyLanguage() override;

  void ShowProfiles(std::vector<ProfileItem> items, int selected);
  const std::vector<ProfileItem>& Profiles() const { return m_profiles; }
  int SelectedProfileIndex() const { return m_selected; }
  // The name an item shows (after an edit, or the stored name put back).
  void SetProfileName(size_t index, const std::wstring& name);
  MControl* ProfileList() const { return m_profileList; }

  void ShowKeyTips(std::vector<KeyTip> tips);
  const std::vector<KeyTip>& KeyTips() const { return m_tips; }
  void EnableKeyboard(bool enabled);
  bool KeyboardEnabled() const { return m_keyboardEnabled; }

  // The profile operations of the five buttons.
  void AddProfile();
  void DeleteProfile();
  void StartRename();
  void ImportProfileFile();
  void ExportProfileFile();
  // The same without the file question (the buttons ask, then call these).
  bool ImportProfileFrom(const std::wstring& path);
  bool ExportProfileTo(const std::wstring& path);

  // Key selection and assignment.
  void OnKeySelected(int keyCode);
  void OnKeyContextMenu(int keyCode);
  // AppMessage::KeyMenuCommand.
  long OnMenuCommand(unsigned item);
  // The profile list's menu ("Activates for…", CustomKeyActivation.cpp)
  // and its AppMessage::ProfileMenuCommand.
  void OnProfileMenu(int row);
  long OnProfileMenuCommand(unsigned item);
  // An entry of the function list, as read when it was pressed.
  struct ChosenFunction {
    bool valid = false;
    int reserved = 0;
    int code = 0;
    int value2 = 0;
    int value3 = 0;
    std::wstring text;
  };
  void OnFunctionChosen(const ChosenFunction& chosen);
  // The entry pressed last, once the button is up (the controller calls
  // this after the release has reached the controls).
  bool HasPendingChoice() const { return m_pendingChoice.has_value(); }
  void RunPendingChoice();
  int SelectedKey() const { return m_selectedKey; }

  KeyboardCtrl* Keyboard() const;
  KeyFuncControl* FunctionList() const;
  MControl* Control(unsigned id) const;

 private:
  DListBox* List() const;
  void FillKeyboard();
  void ShowMessage(int textId, int titleId);
  void ShowRule(const RuleResult& result);
  // Steps shared by a click and a right click on the picture; false when
  // the key cannot be assigned (the user has been told).
  bool SelectKey(int keyCode);
  // After a change was stored: the picture and the list show it, and the
  // keyboard gets it.
  void AfterKeyStored(bool restored);
  void WriteKeys();
  // The profile the page edits (the controller's current one).
  int EditedProfile() const;
  void MakeCurrent(int index);

  std::vector<MControl*> m_controls;  // by id - ButtonBar; null when not made
  MControl* m_profileList = nullptr;
  MControl* m_keyboard = nullptr;
  bool m_keyboardFilled = false;

  std::vector<ProfileItem> m_profiles;
  int m_selected = -1;
  // The profile whose row opened the profile menu.
  int m_menuProfile = 0;
  std::vector<KeyTip> m_tips;
  bool m_keyboardEnabled = true;
  int m_selectedKey = kNoKey;
  std::optional<ChosenFunction> m_pendingChoice;
};
