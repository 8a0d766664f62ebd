#include "app/pages/SdkSettingsPage.h"

#include <cwchar>
#include <optional>
#include <string>
#include <utility>

#include "app/ControlAccess.h"
#include "app/SdkLight.h"
#include "app/SdkSetting.h"
#include "app/pages/NumberRange.h"
#include "app/pages/PageHost.h"
#include "model/SdkPort.h"
#include "platform/TextConvert.h"
#include "store/ImportReport.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr ARGB kLabelColour = 0xFFD8D8D8;
constexpr ARGB kStatusColour = 0xFFE0B050;

namespace SdkText {
constexpr int Allow = 861;
constexpr int Port = 862;
constexpr int Serving = 863;
constexpr int NotListening = 864;
constexpr int Off = 865;
constexpr int SaveMode = 866;
constexpr int PortRange = 1600;
}  // namespace SdkText

template <typename T>
T* As(MControl* control) {
  return dynamic_cast<T*>(control);
}

std::wstring Fill(std::wstring text, const std::wstring& first, const std::wstring& second = {}) {
  for (const auto& [mark, value] : {std::pair{L"{0}", first}, std::pair{L"{1}", second}}) {
    const size_t at = text.find(mark);
    if (at != std::wstring::npos) text.replace(at, 3, value);
  }
  return text;
}

}  // namespace

SdkSettingsPage::SdkSettingsPage(PageHost& owner) : Page(owner, PageRange::SdkSettings), m_portTip(owner, kPort) {}

bool SdkSettingsPage::AcceptsCode(unsigned id, unsigned code) const {
  if (id == kAllow || id == kSaveMode) return code == CN_CLICK || code == CN_TOGGLE;
  if (id == kPort) return code == CN_EDITEND || code == CN_EDITCHANGE;
  return code == CN_CLICK;
}

void SdkSettingsPage::Build(MControl* container) {
  m_container = container;
  // The box is a layout of its own, visited whole by Tab after the settings
  // column beside it.
  m_box = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  m_background = ui::CreateIn(m_box, L"CArea", kBackground, CRect(), nullptr, 1, 1);
  m_allow = ui::CreateIn(m_box, L"CCheckButton", kAllow, CRect(), nullptr, 1, 1);
  ui::SetImage(m_allow, L"btn_checkbox.png", 8);
  m_saveMode = ui::CreateIn(m_box, L"CCheckButton", kSaveMode, CRect(), nullptr, 1, 1);
  ui::SetImage(m_saveMode, L"btn_checkbox.png", 8);
  m_portLabel = ui::CreateIn(m_box, L"MText", kPortLabel, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_portLabel, kLabelColour);
  ui::SetAlign(m_portLabel, 0, 4);
  m_port = ui::CreateIn(m_box, L"MEdit", kPort, CRect(), std::to_wstring(kSdkDefaultPort).c_str(), 1, 1);
  ui::SetImage(m_port, L"img_edit.png", 4);
  if (auto* edit = As<MEdit>(m_port)) {
    edit->SetNumberOnly(1);
    edit->SetLimitText(5);
    edit->EnableCharMessage(1);
  }
  m_status = ui::CreateIn(m_box, L"MText", kStatus, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_status, kStatusColour);
  ui::SetAlign(m_status, 0, 0);
  if (auto* text = As<MText>(m_status)) text->EnableMultiLine(1);
  ApplyLanguage();
  LoadFromStore();
}

void SdkSettingsPage::Layout(CRect client) {
  // A column of its own beside the settings page's, level with its first row.
  ui::Place(m_box, CRect(340, 110, 880, 370));
  ui::Place(m_background, CRect(340, 110, 880, 370));
  ui::Place(m_allow, CRect(360, 125, 870, 163));
  ui::Place(m_saveMode, CRect(360, 175, 870, 213));
  ui::Place(m_portLabel, CRect(365, 225, 540, 263));
  ui::Place(m_port, CRect(540, 225, 640, 263));
  ui::Place(m_status, CRect(365, 275, 860, 360));
  (void)client;
}

void SdkSettingsPage::ApplyLanguage() {
  ui::SetText(m_allow, Page::Text(SdkText::Allow));
  ui::SetText(m_saveMode, Page::Text(SdkText::SaveMode));
  ui::SetText(m_portLabel, Page::Text(SdkText::Port));
  ShowState();
}

void SdkSettingsPage::LoadFromStore() {
  const SdkSetting setting = ReadSdkSetting();
  if (auto* check = As<CCheckButton>(m_allow)) check->SetCheck(setting.enabled ? 1 : 0);
  if (auto* check = As<CCheckButton>(m_saveMode)) check->SetCheck(setting.storedChanges ? 1 : 0);
  if (auto* edit = As<MEdit>(m_port)) {
    if (!edit->IsEditFocused()) edit->SetEditText(std::to_wstring(setting.port).c_str());
  }
  ShowState();
}

long SdkSettingsPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  // A tip about the port stays until the user goes on.
  if (code == CN_CLICK || code == CN_PRESS) m_portTip.Hide();
  if (id == kPort && code == CN_EDITCHANGE) KeepPortInRange(false);
  // A click, or Space on the focused box.
  if (id == kAllow && (code == CN_CLICK || code == CN_TOGGLE)) OnAllowToggled();
  if (id == kSaveMode && (code == CN_CLICK || code == CN_TOGGLE)) OnSaveModeToggled();
  if (id == kPort && code == CN_EDITEND) OnPortEntered();
  return 0;
}

void SdkSettingsPage::OnAllowToggled() {
  auto* check = As<CCheckButton>(m_allow);
  auto* edit = As<MEdit>(m_port);
  if (!check) return;
  const int port = edit ? static_cast<int>(std::wcstol(edit->GetEditText().c_str(), nullptr, 10)) : 0;
  Apply(check->GetCheck() != 0, port);
}

void SdkSettingsPage::OnSaveModeToggled() {
  auto* check = As<CCheckButton>(m_saveMode);
  if (!check) return;
  SdkSetting setting = ReadSdkSetting();
  setting.storedChanges = check->GetCheck() != 0;
  WriteSdkSetting(setting);
  if (SdkLight* sdk = m_owner.Sdk()) sdk->FollowStoredSetting();
  LoadFromStore();
}

void SdkSettingsPage::KeepPortInRange(bool ended) {
  auto* edit = As<MEdit>(m_port);
  if (!edit) return;
  const NumberRange range{kLeastSdkPort, kLargestSdkPort};
  const std::wstring typed = edit->GetEditText();
  const std::optional<std::wstring> kept = ended ? ClampAtEnd(typed, range) : ClampWhileTyping(typed, range);
  if (!kept) {
    // A port in range ends what an earlier tip said.
    if (ended) m_portTip.Hide();
    return;
  }
  // A box left empty keeps the stored port without a word.
  if (typed.empty()) {
    edit->SetEditText(std::to_wstring(ReadSdkSetting().port).c_str());
    return;
  }
  edit->SetEditText(kept->c_str());
  m_portTip.ShowUnder(edit, FillPlaceholders(Page::Text(SdkText::PortRange),
                                             {std::to_wstring(range.least), std::to_wstring(range.largest)}));
}

void SdkSettingsPage::OnPortEntered() {
  auto* edit = As<MEdit>(m_port);
  if (!edit) return;
  KeepPortInRange(true);
  Apply(ReadSdkSetting().enabled, static_cast<int>(std::wcstol(edit->GetEditText().c_str(), nullptr, 10)));
}

void SdkSettingsPage::Apply(bool enabled, int port) {
  SdkSetting setting = ReadSdkSetting();
  setting.enabled = enabled;
  // A port nobody may use keeps the one stored; the box shows that one again.
  if (IsUsableSdkPort(port)) setting.port = static_cast<std::uint16_t>(port);
  WriteSdkSetting(setting);
  if (SdkLight* sdk = m_owner.Sdk()) sdk->FollowStoredSetting();
  LoadFromStore();
}

std::wstring SdkSettingsPage::StatusText() const { return m_status ? ui::GetText(m_status) : std::wstring(); }

void SdkSettingsPage::ShowState() {
  if (!m_status) return;
  const SdkSetting setting = ReadSdkSetting();
  SdkLight* sdk = m_owner.Sdk();
  std::wstring text;
  if (!setting.enabled) {
    text = Page::Text(SdkText::Off);
  } else if (sdk && sdk->Serving()) {
    text = Fill(Page::Text(SdkText::Serving), std::to_wstring(sdk->Port()));
  } else {
    // The check box says what is stored; the line says it did not work.
    text = Fill(Page::Text(SdkText::NotListening), std::to_wstring(setting.port),
                platform::FromUtf8(sdk ? sdk->LastError() : std::string()));
  }
  ui::SetText(m_status, text);
}
