#include "app/pages/CustomKeyPage.h"

#include <utility>

#include "app/ControlAccess.h"
#include "app/KeyboardDlg.h"
#include "toolkit/core/MControl.h"

namespace {

// Notification codes of the profile list.
constexpr unsigned kItemClicked = 2;
constexpr unsigned kEditFinished = 29;

}  // namespace

void CustomKeyPage::Build(MControl* container) {
  m_container = container;
  m_profileList = ui::CreateIn(container, L"DListBox", kProfileList, CRect(), nullptr, 1, 1);
  m_keyboard = ui::CreateIn(container, L"KeyboardCtrl", kKeyboard, CRect(), nullptr, 1, 1);
}

long CustomKeyPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)lParam;
  if (id != kProfileList) return 0;
  if (code == kItemClicked) {
    const int index = static_cast<int>(wParam);
    m_selected = index >= 0 && static_cast<size_t>(index) < m_profiles.size() ? index : -1;
    m_owner.OnProfileClicked(m_selected >= 0 ? m_profiles[static_cast<size_t>(m_selected)].id : 0);
  } else if (code == kEditFinished && m_selected >= 0) {
    const auto index = static_cast<size_t>(m_selected);
    m_owner.OnProfileRenamed(index, m_profiles[index].id, m_profiles[index].name);
  }
  return 0;
}

void CustomKeyPage::ShowProfiles(std::vector<ProfileItem> items, int selected) {
  m_profiles = std::move(items);
  m_selected = selected;
}

void CustomKeyPage::SetProfileName(size_t index, const std::wstring& name) {
  if (index < m_profiles.size()) m_profiles[index].name = name;
}

void CustomKeyPage::ShowKeyTips(std::vector<KeyTip> tips) {
  m_tips = std::move(tips);
  ui::Enable(m_keyboard, m_keyboardEnabled);
}

void CustomKeyPage::EnableKeyboard(bool enabled) {
  m_keyboardEnabled = enabled;
  ui::Enable(m_keyboard, enabled);
}
