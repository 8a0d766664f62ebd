#include "app/pages/SessionSettingsPage.h"

#include <cwchar>
#include <string>

#include "app/ControlAccess.h"
#include "app/pages/PageHost.h"
#include "lighting/SessionLight.h"
#include "model/DeviceInfo.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr ARGB kLabelColour = 0xFFD8D8D8;
constexpr ARGB kTitleColour = 0xFFFFFFFF;

namespace SessionText {
constexpr int Title = 930;
constexpr int Suspend = 931;
constexpr int Shutdown = 932;
constexpr int Lock = 933;
constexpr int Idle = 934;
constexpr int Keep = 935;
constexpr int Dim = 936;
constexpr int Off = 937;
constexpr int Never = 938;
constexpr int AfterMinutes = 939;
}  // namespace SessionText

// The rows, top to bottom: suspend, shutdown, lock, idle.
constexpr int kIdleRow = 3;
constexpr int kIdleMinutes[] = {0, 1, 2, 5, 10, 15, 30, 60};

// A light choice as a combo box's item data: keep, dim and off by their
// enumeration, a light mode as 100 + its number.
constexpr long kModeData = 100;

long DataOf(const SessionLightSetting& setting) {
  return setting.choice == SessionLightChoice::Mode ? kModeData + setting.mode : static_cast<long>(setting.choice);
}

SessionLightSetting SettingOf(long data) {
  if (data >= kModeData) return {SessionLightChoice::Mode, static_cast<int>(data - kModeData)};
  return {static_cast<SessionLightChoice>(data), 0};
}

int TextIdOfName(const std::wstring& name) {
  const long id = std::wcstol(name.c_str(), nullptr, 10);
  return id > 0 && id < 100000 ? static_cast<int>(id) : 0;
}

template <typename T>
T* As(MControl* control) {
  return dynamic_cast<T*>(control);
}

}  // namespace

SessionSettingsPage::SessionSettingsPage(PageHost& owner) : Page(owner, PageRange::SessionSettings) {}

void SessionSettingsPage::Build(MControl* container) {
  m_container = container;
  // A layout of its own, visited whole by Tab after the columns above it.
  m_box = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  m_background = ui::CreateIn(m_box, L"CArea", kBackground, CRect(), nullptr, 1, 1);
  m_title = ui::CreateIn(m_box, L"MText", kTitle, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_title, kTitleColour);
  ui::SetAlign(m_title, 0, 4);
  for (int row = 0; row < 4; ++row) {
    m_labels[row] = ui::CreateIn(m_box, L"MText", kSuspendLabel + 2 * row, CRect(), nullptr, 1, 0);
    ui::SetTextColour(m_labels[row], kLabelColour);
    ui::SetAlign(m_labels[row], 0, 4);
    m_boxes[row] = ui::CreateIn(m_box, L"MComboBox", kSuspend + 2 * row, CRect(), nullptr, 1, 1);
    if (auto* box = As<MComboBox>(m_boxes[row])) box->SetImage(L"img_combobox.png", 4);
  }
  ApplyLanguage();
}

void SessionSettingsPage::Layout(CRect client) {
  // Below the lighting programs' box, in the same column.
  ui::Place(m_box, CRect(340, 340, 880, 600));
  ui::Place(m_background, CRect(340, 340, 880, 600));
  ui::Place(m_title, CRect(360, 350, 870, 385));
  for (int row = 0; row < 4; ++row) {
    const int top = 395 + 50 * row;
    ui::Place(m_labels[row], CRect(365, top, 560, top + 38));
    ui::Place(m_boxes[row], CRect(560, top, 860, top + 38));
  }
  (void)client;
}

void SessionSettingsPage::ApplyLanguage() {
  ui::SetText(m_title, Page::Text(SessionText::Title));
  const int labels[] = {SessionText::Suspend, SessionText::Shutdown, SessionText::Lock, SessionText::Idle};
  for (int row = 0; row < 4; ++row) ui::SetText(m_labels[row], Page::Text(labels[row]));
  FillChoices();
  LoadFromStore();
}

void SessionSettingsPage::FillChoices() {
  for (int row = 0; row < kIdleRow; ++row) {
    auto* box = As<MComboBox>(m_boxes[row]);
    if (!box) continue;
    box->DelAllItems();
    box->AddItem(Page::Text(SessionText::Keep), static_cast<long>(SessionLightChoice::Keep));
    box->AddItem(Page::Text(SessionText::Dim), static_cast<long>(SessionLightChoice::Dim));
    box->AddItem(Page::Text(SessionText::Off), static_cast<long>(SessionLightChoice::Off));
    // Every mode the keyboard runs by itself; a music or screen mode needs
    // the computer awake.
    for (const LightModeEntry& entry : m_owner.Features().light_modes) {
      if (entry.attribute & (0x200 | 0x400)) continue;
      box->AddItem(Page::Text(TextIdOfName(entry.name)), kModeData + entry.mode);
    }
  }
  if (auto* box = As<MComboBox>(m_boxes[kIdleRow])) {
    box->DelAllItems();
    for (int minutes : kIdleMinutes) box->AddItem(MinutesText(minutes), minutes);
  }
}

std::wstring SessionSettingsPage::MinutesText(int minutes) const {
  if (minutes <= 0) return Page::Text(SessionText::Never);
  std::wstring text = Page::Text(SessionText::AfterMinutes);
  const size_t at = text.find(L"%d");
  if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(minutes));
  return text;
}

void SessionSettingsPage::LoadFromStore() {
  const SessionLightChoices choices = m_owner.SessionLight();
  const SessionLightSetting settings[] = {choices.suspend, choices.shutdown, choices.lock};
  for (int row = 0; row < kIdleRow; ++row) {
    if (auto* box = As<MComboBox>(m_boxes[row])) {
      const int index = box->FindData(DataOf(settings[row]));
      box->SetCurSel(index < 0 ? 0 : index);
    }
  }
  if (auto* box = As<MComboBox>(m_boxes[kIdleRow])) {
    // Minutes the list does not offer (set with kestrelctl) are added.
    if (box->FindData(choices.idleMinutes) < 0) box->AddItem(MinutesText(choices.idleMinutes), choices.idleMinutes);
    box->SetCurSel(box->FindData(choices.idleMinutes));
  }
}

long SessionSettingsPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code == CN_CLICK && id >= kSuspend && id <= kIdle && (id - kSuspend) % 2 == 0) OnChosen();
  return 0;
}

void SessionSettingsPage::OnChosen() {
  SessionLightChoices choices = m_owner.SessionLight();
  SessionLightSetting* settings[] = {&choices.suspend, &choices.shutdown, &choices.lock};
  for (int row = 0; row < kIdleRow; ++row) {
    auto* box = As<MComboBox>(m_boxes[row]);
    if (box && box->GetCurSel() >= 0) *settings[row] = SettingOf(box->GetCurData());
  }
  auto* idle = As<MComboBox>(m_boxes[kIdleRow]);
  if (idle && idle->GetCurSel() >= 0) choices.idleMinutes = static_cast<int>(idle->GetCurData());
  if (choices != m_owner.SessionLight()) m_owner.StoreSessionLight(choices);
  LoadFromStore();
}
