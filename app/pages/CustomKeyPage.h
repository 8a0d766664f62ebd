#pragma once
// The custom key page: the profile list, the keyboard picture with a tip
// on every assigned key, and the key function list.  The controller decides
// what the list and the tips show (LoadProfileList, ShowAssignments); the
// page keeps it and puts it on its controls.  UI thread.
#include <string>
#include <vector>

#include "app/pages/Page.h"

class DListBox;

class CustomKeyPage final : public Page {
 public:
  static constexpr unsigned kProfileList = 66;
  static constexpr unsigned kKeyboard = 67;
  static constexpr unsigned kFunctionList = 69;

  struct ProfileItem {
    int id = 0;
    std::wstring name;
  };
  struct KeyTip {
    int keyCode = 0;
    std::wstring title;
    std::wstring description;
  };

  explicit CustomKeyPage(KeyboardDlg& owner) : Page(owner, PageRange::CustomKey) {}

  void Build(MControl* container) override;
  void Layout(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;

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

 private:
  MControl* m_profileList = nullptr;
  MControl* m_keyboard = nullptr;
  DListBox* List() const;

  std::vector<ProfileItem> m_profiles;
  int m_selected = -1;
  std::vector<KeyTip> m_tips;
  bool m_keyboardEnabled = true;
};
