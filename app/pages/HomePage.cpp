#include "app/pages/HomePage.h"

#include "app/ControlAccess.h"
#include "app/Language.h"
#include "app/pages/FooterLines.h"
#include "app/TextIds.h"
#include "toolkit/core/ControlAccessibility.h"
#include "toolkit/controls/CDeviceCtrl.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MDialog.h"

namespace {

constexpr ARGB kHintColour = 0xFFE0B050;
constexpr ARGB kDimColour = 0xFFADADAD;
// The footer's words: "%s" is the version number, then the years.
constexpr int kVersionText = 1601;
constexpr int kCopyrightText = 1602;

}  // namespace

HomePage::HomePage(PageHost& owner, MDialog& window) : Page(owner, IdRange{55, 58}), m_window(window) {}

void HomePage::Build(MControl* container) {
  m_container = container;
  m_statusText = m_window.CreateControl(L"MText", HomeId::Status, CRect(), Text(TextId::StatusConnected).c_str(), 1, 0);
  ui::SetAlign(m_statusText, 1, 4);
  m_indicator = m_window.CreateControl(L"CDeviceCtrl", HomeId::DeviceIndicator, CRect(), nullptr, 1, 1);
  ui::SetImage(m_indicator, L"img_device_state.png", 4);
  m_version = m_window.CreateControl(L"MText", HomeId::Version, CRect(), L"", 1, 0);
  ui::SetTextColour(m_version, kDimColour);
  ui::SetAlign(m_version, 0, 4);
  // The tab column is narrow: a language's longer word for the version
  // ("Sürüm", "Versión") puts the number on a second line.
  if (auto* version = dynamic_cast<MText*>(m_version)) {
    version->EnableMultiLine(1);
    version->EnableVCenter(1);
  }
  m_notice = m_window.CreateControl(L"MText", HomeId::Notice, CRect(), L"", 1, 0);
  ui::SetTextColour(m_notice, kDimColour);
  ui::SetAlign(m_notice, 1, 4);
  // Both lines stay hidden until a detection finds no keyboard it can use.
  m_accessProblem = m_window.CreateControl(L"MText", HomeId::AccessProblem, CRect(), L"", 0, 0);
  ui::SetAlign(m_accessProblem, 1, 4);
  ui::SetTextColour(m_accessProblem, kHintColour);
  m_advice = m_window.CreateControl(L"MText", HomeId::Advice, CRect(), L"", 0, 0);
  ui::SetAlign(m_advice, 1, 4);
  ui::SetTextColour(m_advice, kHintColour);
  // The advice is a sentence, the fix one with a command in it: it wraps
  // rather than being cut.
  if (auto* fix = dynamic_cast<MText*>(m_advice)) {
    fix->EnableMultiLine(1);
    fix->EnableVCenter(1);
  }
  m_pendingLine = m_window.CreateControl(L"MText", HomeId::Pending, CRect(), L"", 0, 0);
  ui::SetAlign(m_pendingLine, 1, 4);
  ui::SetTextColour(m_pendingLine, kHintColour);
  m_status = DeviceStatus::Present;
}

void HomePage::Layout(CRect client) {
  const int width = client.Width();
  const int middle = width / 2;
  const int x = (width - 360) / 2;
  ui::Place(m_statusText, CRect(x, 280, x + 372, 318));
  ui::Place(m_indicator, CRect(x, 318, x + 372, 580));
  // Within the tab strip's column: the pages' lists reach the window's
  // bottom beside it, and a label over their rows would hide them.
  ui::Place(m_version, CRect(10, client.bottom - 50, 78, client.bottom - 5));
  ui::Place(m_notice, CRect(middle - 350, client.bottom - 40, middle + 350, client.bottom - 5));
  // Over the indicator's lower part, which shows no entry in state 1 while
  // no keyboard can be used.
  ui::Place(m_accessProblem, CRect(middle - 400, 420, middle + 400, 450));
  ui::Place(m_advice, CRect(middle - 330, 450, middle + 330, 510));
  // Under the indicator, clear of the advice while no keyboard is there.
  ui::Place(m_pendingLine, CRect(middle - 330, 580, middle + 330, 610));
}

int HomePage::StatusTextId() const {
  return m_status == DeviceStatus::Present ? TextId::StatusConnected : TextId::StatusNotConnected;
}

void HomePage::ShowStatus(DeviceStatus status) {
  const bool changed = status != m_status;
  m_status = status;
  ApplyLanguage();
  ShowAdvice(ui::IsShown(m_statusText));
  // A sighted user sees the line change on any page; a screen reader says it.
  if (changed) ControlAccessibility::Announce(Text(StatusTextId()));
}

int HomePage::AdviceTextId() const {
  switch (m_status) {
    case DeviceStatus::PresentNotAccessible:
      return TextId::AccessFix;
    case DeviceStatus::Absent:
      return TextId::ConnectAdvice;
    default:
      return 0;
  }
}

void HomePage::ShowAdvice(bool shown) {
  ui::Show(m_accessProblem, shown && m_status == DeviceStatus::PresentNotAccessible);
  ui::Show(m_advice, shown && AdviceTextId() != 0);
}

void HomePage::ShowPending(bool pending) {
  if (pending && !m_pending) ControlAccessibility::Announce(Text(TextId::ChangesPending));
  m_pending = pending;
  ui::Show(m_pendingLine, pending && ui::IsShown(m_statusText));
}

std::wstring HomePage::PendingText() const {
  return ui::IsShown(m_pendingLine) ? ui::GetText(m_pendingLine) : std::wstring();
}

std::wstring HomePage::AdviceText() const { return ui::IsShown(m_advice) ? ui::GetText(m_advice) : std::wstring(); }

void HomePage::ApplyLanguage() {
  ui::SetText(m_statusText, Text(StatusTextId()));
  ui::SetText(m_accessProblem, Text(TextId::StatusNotAccessible));
  ui::SetText(m_pendingLine, Text(TextId::ChangesPending));
  const int advice = AdviceTextId();
  ui::SetText(m_advice, advice != 0 ? Text(advice) : std::wstring());
  ShowFooter();
}

void HomePage::SetVersion(const std::wstring& version) {
  m_versionNumber = version;
  ShowFooter();
}

void HomePage::SetCopyright(const std::wstring& info) {
  m_copyrightInfo = info;
  ShowFooter();
}

void HomePage::ShowFooter() {
  ui::SetText(m_version, m_versionNumber.empty() ? std::wstring() : VersionLine(Text(kVersionText), m_versionNumber));
  const std::wstring english = ReadLanguageString(LanguageFolder(), kFallbackLanguage, kLanguageSection, kCopyrightText);
  ui::SetText(m_notice, CopyrightLine(m_copyrightInfo, english, Text(kCopyrightText)));
}

std::wstring HomePage::VersionText() const { return ui::GetText(m_version); }
std::wstring HomePage::CopyrightText() const { return ui::GetText(m_notice); }

CDeviceCtrl* HomePage::Indicator() const { return dynamic_cast<CDeviceCtrl*>(m_indicator); }

void HomePage::AddDevice(const std::wstring& name, int deviceType) {
  m_deviceStates[deviceType] = 0;
  m_deviceNames[deviceType] = name;
  if (CDeviceCtrl* indicator = Indicator()) indicator->AddDevice(name, 0, 0, deviceType, true);
}

void HomePage::ResetDeviceStates() {
  for (auto& entry : m_deviceStates) entry.second = 0;
  if (CDeviceCtrl* indicator = Indicator()) indicator->ResetAllState();
}

void HomePage::SetDeviceState(int deviceType, int state) {
  m_deviceStates[deviceType] = state;
  if (CDeviceCtrl* indicator = Indicator()) indicator->SetDeviceState(deviceType, state);
}

std::wstring HomePage::ConnectedName() const {
  for (const auto& [type, state] : m_deviceStates) {
    if (state == 1) {
      const auto name = m_deviceNames.find(type);
      return name != m_deviceNames.end() ? name->second : std::wstring();
    }
  }
  return {};
}

void HomePage::Show(bool shown) {
  for (MControl* control : {m_statusText, m_indicator}) ui::Show(control, shown);
  ShowAdvice(shown);
  ui::Show(m_pendingLine, shown && m_pending);
}

int HomePage::GetDeviceState(int deviceType) const {
  const auto found = m_deviceStates.find(deviceType);
  return found == m_deviceStates.end() ? 0 : found->second;
}

bool HomePage::IsEntryConnected(int index) const {
  const CDeviceCtrl* indicator = Indicator();
  return indicator && index >= 0 && indicator->GetItem(static_cast<size_t>(index)).state == 1;
}

// The keyboard's entry answers the press itself, not the click after it.
bool HomePage::AcceptsCode(unsigned id, unsigned code) const {
  return id == HomeId::DeviceIndicator ? code == CN_PRESS : code == CN_CLICK;
}
