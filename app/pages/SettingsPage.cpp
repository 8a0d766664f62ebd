#include "app/pages/SettingsPage.h"

#include "app/AppContext.h"
#include "app/AppMessages.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/FirmwareFailureText.h"
#include "app/pages/PageHost.h"
#include "toolkit/core/MDialog.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "app/SdkSetting.h"
#include "app/Startup.h"
#include "device/DeviceTask.h"
#include "platform/Autostart.h"
#include "platform/TextConvert.h"
#include "platform/UiScale.h"
#include "support/CountForms.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MText.h"
#include "toolkit/controls/UpgradeButton.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kResultNo = 2;
constexpr ARGB kLabelColour = 0xFFD8D8D8;
constexpr ARGB kStatusColour = 0xFFE0B050;

// Language texts of this page.
namespace SettingsText {
constexpr int Language = 150;
constexpr int StartAtLogin = 151;
constexpr int ResetKeys = 152;
constexpr int RestoreDefaults = 153;
constexpr int SoftwareUpdate = 156;
constexpr int FirmwareUpdate = 157;
constexpr int ResetKeysQuestion = 165;
constexpr int ResetKeysTitle = 166;
constexpr int RestoreQuestion = 167;
constexpr int RestoreTitle = 168;
constexpr int UpdatesFromPackages = 188;
constexpr int NewFirmwareQuestion = 176;
constexpr int FirmwareQuestion = 177;
constexpr int Cancel = 180;
constexpr int Downloading = 181;
constexpr int Cancelled = 186;
constexpr int Scale = 195;
constexpr int ScaleAutomatic = 196;
constexpr int ScaleAtNextStart = 197;
constexpr int ScaleTooLarge = 198;
constexpr int ToolStarting = 187;
constexpr int UncheckedToolQuestion = 922;
}  // namespace SettingsText

template <typename T>
T* As(MControl* control) {
  return dynamic_cast<T*>(control);
}

}  // namespace

const std::vector<SettingsPage::LanguageEntry>& SettingsPage::KnownLanguages() {
  static const std::vector<LanguageEntry> languages = {
      {1033, L"English"}, {1031, L"Deutsch"}, {3082, L"Español"},
      {1036, L"Français"}, {1055, L"Türkçe"}, {2052, L"简体中文"}};
  return languages;
}

SettingsPage::SettingsPage(PageHost& owner) : Page(owner, PageRange::Settings) {}

void SettingsPage::Build(MControl* container) {
  m_container = container;
  // The column is a layout of its own, so that Tab goes down it whole before
  // the box beside it (Tab orders siblings by rows, which would alternate
  // between the two).
  m_column = ui::CreateIn(container, L"MTabLayout", 0, CRect(), nullptr, 1, 1);
  m_background = ui::CreateIn(m_column, L"CArea", kBackground, CRect(), nullptr, 1, 1);
  m_languageLabel = ui::CreateIn(m_column, L"MText", kLanguageLabel, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_languageLabel, kLabelColour);
  ui::SetAlign(m_languageLabel, 0, 4);
  m_language = ui::CreateIn(m_column, L"MComboBox", kLanguage, CRect(), nullptr, 1, 1);
  if (auto* box = As<MComboBox>(m_language)) box->SetImage(L"img_combobox.png", 4);
  FillLanguages();
  m_scaleLabel = ui::CreateIn(m_column, L"MText", kScaleLabel, CRect(), nullptr, 1, 0);
  ui::SetTextColour(m_scaleLabel, kLabelColour);
  ui::SetAlign(m_scaleLabel, 0, 4);
  m_scale = ui::CreateIn(m_column, L"MComboBox", kScale, CRect(), nullptr, 1, 1);
  if (auto* box = As<MComboBox>(m_scale)) box->SetImage(L"img_combobox.png", 4);
  m_startAtLogin = ui::CreateIn(m_column, L"CCheckButton", kStartAtLogin, CRect(), nullptr, 1, 1);
  ui::SetImage(m_startAtLogin, L"btn_checkbox.png", 8);
  if (auto* check = As<CCheckButton>(m_startAtLogin)) {
    check->SetCheck(platform::IsAutostartEnabled(DeviceName()) ? 1 : 0);
  }
  m_resetKeys = ui::CreateIn(m_column, L"MButton", kResetKeys, CRect(), nullptr, 1, 1);
  m_restoreDefaults = ui::CreateIn(m_column, L"MButton", kRestoreDefaults, CRect(), nullptr, 1, 1);
  m_softwareUpdate = ui::CreateIn(m_column, L"UpgradeButton", kSoftwareUpdate, CRect(), nullptr, 1, 1);
  // The download's progress shows as a bar along this button's bottom edge.
  m_firmwareUpdate =
      ui::CreateIn(m_column, L"DownloadButton", kFirmwareUpdate, CRect(), nullptr, m_firmwareOffered ? 1 : 0, 1);
  m_cancel = ui::CreateIn(m_column, L"MButton", kCancelDownload, CRect(), nullptr, 0, 1);
  for (MControl* button : {m_resetKeys, m_restoreDefaults, m_softwareUpdate, m_firmwareUpdate, m_cancel}) {
    ui::SetImage(button, L"btn_apply.png", 4);
  }
  m_status = ui::CreateIn(m_column, L"MText", kDownloadStatus, CRect(), nullptr, 0, 0);
  ui::SetTextColour(m_status, kStatusColour);
  ui::SetAlign(m_status, 0, 0);
  // Failures take a sentence or two: they wrap inside the page's column.
  if (auto* text = As<MText>(m_status)) text->EnableMultiLine(1);
  ApplyLanguage();
}

void SettingsPage::Layout(CRect client) {
  ui::Place(m_column, CRect(80, 50, 320, client.bottom - 1));
  ui::Place(m_background, CRect(80, 50, 320, client.bottom - 1));
  ui::Place(m_languageLabel, CRect(105, 120, 260, 150));
  ui::Place(m_language, CRect(100, 150, 300, 188));
  ui::Place(m_startAtLogin, CRect(100, 195, 300, 233));
  ui::Place(m_scaleLabel, CRect(105, 236, 260, 260));
  ui::Place(m_scale, CRect(100, 260, 300, 298));
  ui::Place(m_resetKeys, CRect(100, 305, 300, 343));
  ui::Place(m_restoreDefaults, CRect(100, 360, 300, 398));
  ui::Place(m_softwareUpdate, CRect(100, 415, 300, 453));
  ui::Place(m_firmwareUpdate, CRect(100, 470, 300, 508));
  // Both stay inside the page's column, under the button they belong to.
  ui::Place(m_cancel, CRect(100, 515, 300, 553));
  ui::Place(m_status, CRect(105, 562, 310, 690));
}

void SettingsPage::ApplyLanguage() {
  ui::SetText(m_languageLabel, Page::Text(SettingsText::Language));
  ui::SetText(m_startAtLogin, Page::Text(SettingsText::StartAtLogin));
  ui::SetText(m_resetKeys, Page::Text(SettingsText::ResetKeys));
  ui::SetText(m_restoreDefaults, Page::Text(SettingsText::RestoreDefaults));
  ui::SetText(m_softwareUpdate, Page::Text(SettingsText::SoftwareUpdate));
  ui::SetText(m_firmwareUpdate, Page::Text(SettingsText::FirmwareUpdate));
  ui::SetText(m_cancel, Page::Text(SettingsText::Cancel));
  ui::SetText(m_scaleLabel, Page::Text(SettingsText::Scale));
  FillScales();
  SelectCurrentLanguage();
  ShowStatus(m_statusTextId, m_statusPercent);
}

long SettingsPage::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code != CN_CLICK && !(id == kStartAtLogin && code == CN_TOGGLE)) return 0;
  switch (id) {
    case kLanguage:
      OnLanguageChosen();
      break;
    case kScale:
      OnScaleChosen();
      break;
    case kStartAtLogin:
      OnStartAtLoginToggled();
      break;
    case kResetKeys:
      OnResetKeys();
      break;
    case kRestoreDefaults:
      OnRestoreDefaults();
      break;
    case kSoftwareUpdate:
      ShowMessageBox(&m_owner.Window(), SoftwareUpdateText(), Page::Text(SettingsText::SoftwareUpdate),
                     CUIMessageBox::kStyleOk);
      break;
    case kFirmwareUpdate:
      OnFirmwareUpdate();
      break;
    case kCancelDownload:
      m_owner.FirmwareDownload().Cancel();
      break;
    default:
      break;
  }
  return 0;
}

std::wstring SettingsPage::SoftwareUpdateText() const {
  // Nothing here asks anyone for a newer version, so the message cannot
  // claim there is none: it says which version runs and where new ones
  // come from.
  std::wstring text = Page::Text(SettingsText::UpdatesFromPackages);
  const size_t mark = text.find(L"{0}");
  if (mark != std::wstring::npos) text.replace(mark, 3, m_owner.Config().software.version);
  return text;
}

void SettingsPage::FillLanguages() {
  auto* box = As<MComboBox>(m_language);
  if (!box) return;
  box->DelAllItems();
  const std::wstring folder = LanguageFolder();
  for (const LanguageEntry& language : KnownLanguages()) {
    if (HasLanguageFile(folder, language.id)) box->AddItem(language.name, language.id);
  }
  SelectCurrentLanguage();
}

void SettingsPage::FillScales() {
  auto* box = As<MComboBox>(m_scale);
  if (!box) return;
  box->DelAllItems();
  box->AddItem(Page::Text(SettingsText::ScaleAutomatic), 0);
  // A scale at which the window would not fit the screen stays on offer
  // (the screen may change), marked so that nobody chooses it unwarned.
  const CRect window = m_owner.Window().GetClientRect();
  for (int percent : {100, 125, 150, 200}) {
    std::wstring name = FormatPercent(LanguageId, percent);
    if (!platform::FitsWorkArea(percent / 100.0, window.Width(), window.Height())) {
      name += L" " + Page::Text(SettingsText::ScaleTooLarge);
    }
    box->AddItem(name, percent);
  }
  // A stored value the list does not offer (written by hand) shows as
  // automatic, which is what an unusable value means.
  const int index = box->FindData(ReadStoredScale());
  box->SetCurSel(index < 0 ? 0 : index);
}

void SettingsPage::OnScaleChosen() {
  auto* box = As<MComboBox>(m_scale);
  if (!box || box->GetCurSel() < 0) return;
  const int percent = static_cast<int>(box->GetCurData());
  if (percent == ReadStoredScale()) return;
  WriteStoredScale(percent);
  // Every window and picture would have to be made again at the new size;
  // the next start does that, and the user is told so.
  ShowStatus(SettingsText::ScaleAtNextStart, 0);
}

void SettingsPage::SelectCurrentLanguage() {
  auto* box = As<MComboBox>(m_language);
  if (!box) return;
  // A stored language the box does not offer (chosen outside the program)
  // selects nothing.
  const int index = box->FindData(LanguageId.load());
  if (index != box->GetCurSel()) box->SetCurSel(index);
}

void SettingsPage::OnLanguageChosen() {
  auto* box = As<MComboBox>(m_language);
  if (!box || box->GetCurSel() < 0) return;
  const int language = static_cast<int>(box->GetCurData());
  if (language <= 0) return;
  LanguageId = language;
  WriteStoredLanguage(language);
  m_owner.ApplyLanguage();
}

void SettingsPage::OnStartAtLoginToggled() {
  auto* check = As<CCheckButton>(m_startAtLogin);
  if (check) SetStartAtLogin(check->GetCheck() != 0);
}

void SettingsPage::SetStartAtLogin(bool on) {
  if (on) {
    // Started at login, the program waits hidden in the tray.
    platform::EnableAutostart(DeviceName(), platform::ExecutableFile(), {platform::FromUtf8(kStartHiddenFlag)});
  } else {
    platform::DisableAutostart(DeviceName());
  }
  // The box shows what the session will do, also when the entry could not
  // be written or removed.
  if (auto* check = As<CCheckButton>(m_startAtLogin)) check->SetCheck(platform::IsAutostartEnabled(DeviceName()));
}

void SettingsPage::SelectFirstScheme() {
  m_owner.ShowFirstColourScheme();
}

void SettingsPage::OnResetKeys() {
  if (ShowMessageBox(&m_owner.Window(), Page::Text(SettingsText::ResetKeysQuestion), Page::Text(SettingsText::ResetKeysTitle),
                     CUIMessageBox::kStyleYesNo, CUIMessageBox::DefaultButton::No) == kResultNo) {
    return;
  }
  const int profile = m_owner.GetCurrentProfile();
  if (profile <= 0) return;
  m_owner.KeyRules().RestoreAllKeys(profile);
  SelectFirstScheme();
  m_owner.ShowAssignments(profile);
  m_owner.QueueTask(DeviceTask::WriteKeyAssignments);
  m_owner.ShowWaitDialog();
}

void SettingsPage::OnRestoreDefaults() {
  if (ShowMessageBox(&m_owner.Window(), Page::Text(SettingsText::RestoreQuestion), Page::Text(SettingsText::RestoreTitle),
                     CUIMessageBox::kStyleYesNo, CUIMessageBox::DefaultButton::No) == kResultNo) {
    return;
  }
  // The close button asks again.
  WriteRegistryString(L"exit_mode", L"0");
  LanguageId = kFallbackLanguage;
  WriteStoredLanguage(kFallbackLanguage);
  SelectFirstScheme();
  SetStartAtLogin(false);
  // Every other stored choice goes back too: the desktop's scale (from the
  // next start) and no lighting programs, whose server the reload below
  // stops.
  WriteStoredScale(0);
  FillScales();
  WriteSdkSetting(SdkSetting{});
  const std::wstring keyboard = m_owner.Features().keyboard_name;
  if (m_owner.Features().current_device_type == 0 || keyboard.empty()) {
    m_owner.ReloadFromStore();
    m_owner.ApplyLanguage();
    return;
  }
  // A new database holds only the schema; the pages fill it with the
  // default profiles as they show it.
  m_owner.RecreateStore(keyboard);
  m_owner.ReloadFromStore();
  m_owner.ApplyLanguage();
  m_owner.QueueTask(DeviceTask::ResetDevice);
  m_owner.ShowWaitDialog();
}

void SettingsPage::OnFirmwareUpdate() {
  if (m_downloading) return;
  auto* button = As<UpgradeButton>(m_firmwareUpdate);
  const int question = button && button->GetUpgradeStatus() != 0 ? SettingsText::NewFirmwareQuestion : SettingsText::FirmwareQuestion;
  // Flashing firmware is no step to take by a stray Enter either.
  if (ShowMessageBox(&m_owner.Window(), Page::Text(question), Page::Text(SettingsText::FirmwareUpdate), CUIMessageBox::kStyleYesNo,
                     CUIMessageBox::DefaultButton::No) == kResultNo) {
    return;
  }
  FirmwareToolRequest request;
  request.firmwareUrl = m_owner.Features().firmware_address;
  request.userDataFolder = UserDataFolder();
  request.archiveSha256 = platform::ToUtf8(m_owner.Features().firmware_archive_sha256);
  request.toolSha256 = platform::ToUtf8(m_owner.Features().firmware_tool_sha256);
  if (!m_owner.FirmwareDownload().Request(std::move(request))) return;
  m_downloading = true;
  LockForDownload(true);
  ShowDownloadProgress(0);
  m_owner.QueueTask(DeviceTask::DownloadFirmwareTool);
}

void SettingsPage::LockForDownload(bool locked) {
  // While the worker downloads, nothing else it would run may be asked
  // for: a write would wait behind the download with its wait dialog over
  // the cancel button.  So the other pages are out of reach too.
  for (MControl* control : {m_resetKeys, m_restoreDefaults, m_firmwareUpdate}) ui::Enable(control, !locked);
  m_owner.LockTabs(locked);
  ui::Show(m_cancel, locked);
  if (!locked) {
    if (auto* button = As<DownloadButton>(m_firmwareUpdate)) button->SetDownloadProgress(-1);
  }
}

void SettingsPage::ShowStatus(int textId, int percent) {
  m_statusTextId = textId;
  m_statusPercent = percent;
  if (textId == 0) {
    ui::Show(m_status, false);
    return;
  }
  std::wstring text = Page::Text(textId);
  const size_t mark = text.find(L"{0}");
  if (mark != std::wstring::npos) text.replace(mark, 3, std::to_wstring(percent < 0 ? 0 : percent));
  ui::SetText(m_status, text);
  ui::Show(m_status, true);
}

std::wstring SettingsPage::StatusText() const { return ui::IsShown(m_status) ? ui::GetText(m_status) : L""; }

void SettingsPage::ShowFirmwareButton(bool show) {
  m_firmwareOffered = show;
  ui::Show(m_firmwareUpdate, show);
}

void SettingsPage::ShowDownloadProgress(int percent) {
  if (!m_downloading) return;
  if (auto* button = As<DownloadButton>(m_firmwareUpdate)) button->SetDownloadProgress(percent);
  ShowStatus(SettingsText::Downloading, percent);
}

void SettingsPage::ShowToolStarting() { ShowStatus(SettingsText::ToolStarting); }

void SettingsPage::ShowDownloadOutcome(const FirmwareUpdate::Outcome& outcome) {
  m_downloading = false;
  LockForDownload(false);
  if (outcome.cancelled) {
    ShowStatus(SettingsText::Cancelled);
    return;
  }
  m_failureTextId = FirmwareFailureTextId(outcome.result);
  ShowStatus(m_failureTextId);
  // The box waits for a message of its own (see ShowDownloadFailure).
  m_owner.ReportDownloadFailure();
}

bool SettingsPage::AskToStartUncheckedTool(const std::wstring& toolName, std::uint64_t size) {
  std::wstring question = Page::Text(SettingsText::UncheckedToolQuestion);
  const std::size_t name = question.find(L"{0}");
  if (name != std::wstring::npos) question.replace(name, 3, toolName);
  const std::size_t bytes = question.find(L"{1}");
  if (bytes != std::wstring::npos) question.replace(bytes, 3, std::to_wstring(size));
  // Starting an unchecked program is no step to take by a stray Enter.
  return ShowMessageBox(&m_owner.Window(), question, Page::Text(SettingsText::FirmwareUpdate), CUIMessageBox::kStyleYesNo,
                        CUIMessageBox::DefaultButton::No) != kResultNo;
}

void SettingsPage::ShowDownloadFailure() {
  const int failure = m_failureTextId;
  m_failureTextId = 0;
  if (failure == 0) return;
  ShowMessageBox(&m_owner.Window(), Page::Text(failure), Page::Text(SettingsText::FirmwareUpdate), CUIMessageBox::kStyleOk);
}

// The start-at-login box is also toggled with the keyboard.
bool SettingsPage::AcceptsCode(unsigned id, unsigned code) const {
  if (id == kStartAtLogin) return code == CN_CLICK || code == CN_TOGGLE;
  return code == CN_CLICK;
}
