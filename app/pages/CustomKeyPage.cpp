#include "app/pages/CustomKeyPage.h"

#include <utility>

#include "app/ControlAccess.h"
#include "app/KeyboardDlg.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/core/MControl.h"

namespace {

// Notification codes of the profile list.
constexpr unsigned kItemClicked = 2;
constexpr unsigned kEditFinished = 29;

}  // namespace

void CustomKeyPage::Build(MControl* container) {
  m_container = container;
  m_profileList = ui::CreateIn(container, L"DListBox", kProfileList, CRect(), nullptr, 1, 1);
  if (DListBox* list = List()) {
    list->SetEditImage(L"img_edit.png", 4);
    list->SetImage(L"icon/icon_circle.png", 2);
    list->EnableShowEdit(1);
  }
  m_keyboard = ui::CreateIn(container, L"KeyboardCtrl", kKeyboard, CRect(), nullptr, 1, 1);
}

DListBox* CustomKeyPage::List() const { return dynamic_cast<DListBox*>(m_profileList); }

void CustomKeyPage::Layout(CRect client) {
  ui::Place(m_profileList, CRect(80, 100, 320, client.bottom - 1));
}

long CustomKeyPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if (id != kProfileList) return 0;
  if (code == kItemClicked) {
    const int index = static_cast<int>(wParam);
    m_selected = index >= 0 && static_cast<size_t>(index) < m_profiles.size() ? index : -1;
    m_owner.OnProfileClicked(m_selected >= 0 ? m_profiles[static_cast<size_t>(m_selected)].id : 0);
  } else if (code == kEditFinished) {
    // The list reports the renamed row in lParam and already shows the new text.
    const auto index = static_cast<size_t>(lParam);
    if (index >= m_profiles.size()) return 0;
    const std::wstring text = List() ? List()->GetItemText(static_cast<int>(index)) : m_profiles[index].name;
    m_profiles[index].name = text;
    m_owner.OnProfileRenamed(index, m_profiles[index].id, text);
  }
  return 0;
}

void CustomKeyPage::ShowProfiles(std::vector<ProfileItem> items, int selected) {
  m_profiles = std::move(items);
  m_selected = selected;
  if (DListBox* list = List()) {
    list->DeleteAllItems();
    for (const ProfileItem& item : m_profiles) list->AddString(item.name, item.id, 0);
    list->SetCurSel(selected);
  }
}

void CustomKeyPage::SetProfileName(size_t index, const std::wstring& name) {
  if (index >= m_profiles.size()) return;
  m_profiles[index].name = name;
  if (DListBox* list = List()) {
    list->ModifyItemString(static_cast<int>(index), name);
    list->UpdateControl(1);
  }
}

void CustomKeyPage::ShowKeyTips(std::vector<KeyTip> tips) {
  m_tips = std::move(tips);
  ui::Enable(m_keyboard, m_keyboardEnabled);
}

void CustomKeyPage::EnableKeyboard(bool enabled) {
  m_keyboardEnabled = enabled;
  ui::Enable(m_keyboard, enabled);
}
