// The profile list's menu on the custom key page: "Activates for…", the
// programs whose window in front makes the profile current.  UI thread.
#include "app/AppMessages.h"
#include "app/FocusProfiles.h"
#include "app/pages/ActivationDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/PageHost.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/MenuWnd.h"
#include "toolkit/core/MDialog.h"

namespace {

constexpr int kActivatesForText = 1313;
constexpr unsigned kActivatesForItem = 1;

}  // namespace

void CustomKeyPage::OnProfileMenu(int row) {
  if (row < 0 || static_cast<size_t>(row) >= m_profiles.size()) return;
  m_menuProfile = m_profiles[static_cast<size_t>(row)].id;
  const platform::Point at = platform::GetCursorPos();
  MenuWnd* menu = MenuWnd::New(&m_owner.Window());
  menu->Create(m_owner.Window().GetSafeHwnd(), CPoint(at.x, at.y), AppMessage::ProfileMenuCommand, L"", 30, 240,
               BACK_MODE_FRAME);
  menu->AddMenu(Text(kActivatesForText), kActivatesForItem);
  menu->ShowModal(1);
}

long CustomKeyPage::OnProfileMenuCommand(unsigned item) {
  if (item != kActivatesForItem) return 0;
  std::wstring name;
  for (const ProfileItem& profile : m_profiles) {
    if (profile.id == m_menuProfile) name = profile.name;
  }
  if (name.empty()) return 0;
  FocusProfiles* follow = m_owner.FocusFollow();
  ActivationDlg dialog(m_owner.ActivationRuleSet(), m_menuProfile, name, follow ? follow->Watcher() : nullptr,
                       follow ? follow->Feed() : FocusFeed::None);
  if (dialog.ShowOver(m_owner.Window())) m_owner.OnActivationRulesChanged();
  return 1;
}
