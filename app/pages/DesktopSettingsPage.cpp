#include "app/pages/DesktopSettingsPage.h"

#include "app/ControlAccess.h"
#include "app/FocusFeedText.h"
#include "app/FocusProfiles.h"
#include "app/ProfileNoticeSetting.h"
#include "app/pages/PageHost.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr ARGB kLabelColour = 0xFFD8D8D8;
constexpr ARGB kTitleColour = 0xFFFFFFFF;
constexpr ARGB kHintColour = 0xFFE0B050;

constexpr int kTitleText = 1817;
constexpr int kNoticesText = 1816;

template <typename T>
T* As(MControl* control) {
  return dynamic_cast<T*>(control);
}

}  // namespace

DesktopSettingsPage::DesktopSettingsPage(PageHost& owner) : Page(owner, PageRange::DesktopSettings) {}

void DesktopSettingsPage::Build(MControl* container) {
  m_container = container;
  // A layout of its own, visited whole by Tab after the columns beside it.
  m_box = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  m_background = ui::CreateIn(m_box, L"CArea", kBackground, CRect(), nullptr, 1, 1);
  m_title = ui::CreateIn(m_box, L"MText", kTitle, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_title, kTitleColour);
  ui::SetAlign(m_title, 0, 4);
  m_notices = ui::CreateIn(m_box, L"CCheckButton", kNotices, CRect(), nullptr, 1, 1);
  ui::SetImage(m_notices, L"btn_checkbox.png", 8);
  m_feedLine = ui::CreateIn(m_box, L"MText", kFeedLine, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_feedLine, kLabelColour);
  ui::SetAlign(m_feedLine, 0, 0);
  if (auto* text = As<MText>(m_feedLine)) text->EnableMultiLine(1);
  m_shellHint = ui::CreateIn(m_box, L"MText", kShellHint, CRect(), nullptr, 0, 0);
  ui::SetTextColour(m_shellHint, kHintColour);
  ui::SetAlign(m_shellHint, 0, 0);
  if (auto* text = As<MText>(m_shellHint)) text->EnableMultiLine(1);
  ApplyLanguage();
}

void DesktopSettingsPage::Layout(CRect client) {
  // A column of its own right of the lighting programs' box.
  ui::Place(m_box, CRect(900, 110, 1260, 600));
  ui::Place(m_background, CRect(900, 110, 1260, 600));
  ui::Place(m_title, CRect(920, 120, 1250, 155));
  ui::Place(m_notices, CRect(920, 165, 1250, 203));
  ui::Place(m_feedLine, CRect(925, 215, 1245, 265));
  ui::Place(m_shellHint, CRect(925, 270, 1245, 360));
  (void)client;
}

void DesktopSettingsPage::ApplyLanguage() {
  ui::SetText(m_title, Page::Text(kTitleText));
  ui::SetText(m_notices, Page::Text(kNoticesText));
  LoadFromStore();
}

void DesktopSettingsPage::LoadFromStore() {
  if (auto* check = As<CCheckButton>(m_notices)) check->SetCheck(ProfileNoticesWanted() ? 1 : 0);
  const FocusProfiles* follow = m_owner.FocusFollow();
  const FocusFeed feed = follow ? follow->Feed() : FocusFeed::None;
  ui::SetText(m_feedLine, FollowingThroughText(feed));
  const std::wstring hint = ShellExtensionHint(feed);
  ui::SetText(m_shellHint, hint);
  if (m_shellHint) m_shellHint->SetVisible(hint.empty() ? 0 : 1);
}

long DesktopSettingsPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  // A click, or Space on the focused box.
  if (id == kNotices && (code == CN_CLICK || code == CN_TOGGLE)) {
    if (auto* check = As<CCheckButton>(m_notices)) StoreProfileNoticesWanted(check->GetCheck() != 0);
  }
  return 0;
}
