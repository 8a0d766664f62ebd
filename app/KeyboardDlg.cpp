#include "app/KeyboardDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/AppContext.h"
#include "app/AppMessages.h"
#include "app/CUIMessageBox.h"
#include "app/CloseWindowTipDlg.h"
#include "app/ControlAccess.h"
#include "app/FirmwareUpdate.h"
#include "app/FocusProfiles.h"
#include "app/InstanceRequests.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "app/SoftwareActions.h"
#include "app/SdkLight.h"
#include "app/SessionLightFollower.h"
#include "app/StoreNotice.h"
#include "app/TextIds.h"
#include "app/bus/BusService.h"
#include "app/WaitDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/HomePage.h"
#include "app/pages/LightPage.h"
#include "app/pages/MacroPage.h"
#include "app/pages/SdkSettingsPage.h"
#include "app/pages/SessionSettingsPage.h"
#include "app/pages/SettingsPage.h"
#include "device/DeviceTask.h"
#include "device/ProtocolFamily.h"
#include "model/ExitMode.h"
#include "model/LightCapability.h"
#include "lighting/LiveColourMailbox.h"
#include "lighting/LiveLightStep.h"
#include "lighting/LightingModel.h"
#include "app/ScreenLightSetup.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "model/OutsideMessages.h"
#include "platform/AudioLoopback.h"
#include "model/ApplyConfiguration.h"
#include "model/DeviceDescription.h"
#include "model/NameRules.h"
#include "model/WebAddress.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/UiLoop.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

constexpr unsigned kAnimationPeriodMs = 10;
// The window timer that finishes a typed text (the clipboard comes back).
constexpr unsigned kActionTimer = 23001;
constexpr unsigned kStoreRetryTimer = 23004;

bool IsWireless(int mode) { return mode == 1 || mode == 2; }

std::optional<platform::DeviceMonitorSource> MonitorFromEnvironment() {
  const char* value = std::getenv("KESTREL_DEVICE_MONITOR");
  if (!value) return std::nullopt;
  if (std::strcmp(value, "poll") == 0) return platform::DeviceMonitorSource::Poll;
  if (std::strcmp(value, "kernel") == 0) return platform::DeviceMonitorSource::Kernel;
  if (std::strcmp(value, "udev") == 0) return platform::DeviceMonitorSource::Udev;
  return std::nullopt;
}

// Whether a control inside the layout panel `container` takes a press at
// the point: one that is shown, enabled and answers the mouse, looked for
// through the nested layout panels.
bool TakesPressInside(const MControl& container, CPoint point) {
  for (const ControlList* list : {&container.GetAreaControls(), &container.GetControls()}) {
    for (MControl* child : *list) {
      if (!child->IsVisible() || !child->PtInRect(point)) continue;
      if (child->IsClass(L"MTabLayout")) {
        if (TakesPressInside(*child, point)) return true;
      } else if (child->IsEnabled() && child->GetRresponse()) {
        return true;
      }
    }
  }
  return false;
}

// Whether a press on the top-level control at the point drags the window:
// the background, the frame's decoration, labels (which take no input),
// the tab strip below its tabs and the pages' empty places.
bool IsBackground(const MControl* control, CPoint point) {
  if (!control) return true;
  const unsigned id = control->GetControlID();
  if ((id >= FrameId::Background && id <= FrameId::ProductCaption) || id == FrameId::TabStripBackground) return true;
  if (!control->IsEnabled()) return true;
  if (const auto* strip = dynamic_cast<const MTabCtrl*>(control)) return strip->ItemAt(point) < 0;
  return control->IsClass(L"MTabLayout") && !TakesPressInside(*control, point);
}

}  // namespace

KeyboardDlg::KeyboardDlg(Options options)
    : m_options(std::move(options)),
      m_frame(*this) {
  m_folder = m_options.programFolder.empty() ? platform::ModuleFolder() : m_options.programFolder;
  if (!m_folder.empty() && m_folder.back() != L'/') m_folder += L'/';
  if (!m_options.monitorSource) m_options.monitorSource = MonitorFromEnvironment();
  PageHost& host = *this;
  m_home = std::make_unique<HomePage>(host, *this);
  m_customKey = std::make_unique<CustomKeyPage>(host);
  m_macro = std::make_unique<MacroPage>(host);
  m_light = std::make_unique<LightPage>(host);
  m_settings = std::make_unique<SettingsPage>(host);
  m_sdkSettings = std::make_unique<SdkSettingsPage>(host);
  m_sessionSettings = std::make_unique<SessionSettingsPage>(host);
  m_pages = {m_home.get(),     m_customKey.get(),   m_macro.get(),          m_light.get(),
             m_settings.get(), m_sdkSettings.get(), m_sessionSettings.get()};
  SoftwareActions::Host actionHost;
  actionHost.store = [this]() -> SettingsStore& { return Store(); };
  actionHost.showProfile = [this](int profile) { ShowProfileOnly(profile); };
  actionHost.startTicks = [this](unsigned ms) { SetTimer(kActionTimer, ms); };
  actionHost.stopTicks = [this] { KillTimer(kActionTimer); };
  m_actions = std::make_unique<SoftwareActions>(std::move(actionHost));
  m_storeNotice = std::make_unique<StoreNotice>(StoreNotice::Host{
      [this](std::function<void()> work) { PostToUi(std::move(work)); },
      [this](const std::wstring& message, const std::wstring& title) {
        ShowMessageBox(this, message, title, CUIMessageBox::kStyleOk);
      },
      [this](unsigned ms) { SetTimer(kStoreRetryTimer, ms); }, [this] { KillTimer(kStoreRetryTimer); },
      [this] { ReloadFromStore(); }, [this](int id) { return Text(id); }});
  FirmwareUpdate::Host firmwareHost;
  firmwareHost.postToUi = [this](std::function<void()> work) { PostToUi(std::move(work)); };
  firmwareHost.showProgress = [this](int percent) { m_settings->ShowDownloadProgress(percent); };
  firmwareHost.finished = [this](const FirmwareUpdate::Outcome& outcome) { m_settings->ShowDownloadOutcome(outcome); };
  firmwareHost.askTool = [this](const std::wstring& name, std::uint64_t size) {
    return m_settings->AskToStartUncheckedTool(name, size);
  };
  firmwareHost.endProgram = [this] {
    m_settings->ShowToolStarting();
    CloseAndDestroy();
  };
  m_firmwareUpdate = std::make_unique<FirmwareUpdate>(std::move(firmwareHost));
  TrayController::Host trayHost;
  trayHost.stateText = [this] { return TrayStateText(); };
  trayHost.askCloseBehaviour = [this] {
    ClosePopUps();
    AskCloseBehaviour();
  };
  trayHost.exitProgram = [this] { ExitProgram(); };
  trayHost.closing = [this] { return m_closing; };
  m_tray = std::make_unique<TrayController>(*this, std::move(trayHost));
  InstanceRequests::Host requestHost;
  requestHost.postToUi = [this](std::function<void()> work) { PostToUi(std::move(work)); };
  requestHost.showWindow = [this] {
    ShowWindow(IsIconic() ? platform::SW_RESTORE : platform::SW_SHOW);
    BringToTop();
  };
  requestHost.message = [this](uint32_t message, uintptr_t wParam) {
    OnWindowMessage(message, static_cast<unsigned>(wParam), 0);
  };
  requestHost.reload = [this] {
    // kestrelctl writes the keyboard itself before it asks for this, so
    // what the worker remembers of the keyboard may no longer be true.
    m_worker->Protocol().State().WrittenElsewhere = true;
    ReloadFromStore();
  };
  m_requests = std::make_unique<InstanceRequests>(m_options.handOver, std::move(requestHost));
  m_indicator = std::make_unique<HomeIndicator>(
      [this](std::function<void()> work) { PostToUi(std::move(work)); }, [this] { m_home->ResetDeviceStates(); },
      [this](int deviceType, int state) { m_home->SetDeviceState(deviceType, state); });
  m_worker = std::make_unique<DeviceWorker>(static_cast<DeviceWorker::UiSide&>(*this), SettingsStore::Instance(),
                                            m_layout, *m_firmwareUpdate, *m_indicator);
  m_writerQueue = std::make_unique<WorkerQueue>(*m_worker);
  ServiceTexts texts;
  texts.shown = [](int id) { return GetLanguageString(kLanguageSection, id); };
  texts.english = [](int id) { return ReadLanguageString(LanguageFolder(), kFallbackLanguage, kLanguageSection, id); };
  m_service = std::make_unique<KeyboardService>(SettingsStore::Instance(), m_features, m_layout, std::move(texts));
  m_service->AttachWriter(m_writerQueue.get());
  m_service->SetLightListener([this](const LightChange& change) { OnServiceLightChange(change); });
}

KeyboardDlg::~KeyboardDlg() {
  if (m_sdk) m_sdk->Stop();
  // Its thread posts to the window, which goes below.
  m_focusProfiles.reset();
  m_tray->Remove();
  // A download would hold the worker, and Stop waits for it.
  m_firmwareUpdate->Cancel();
  StopSessionLight();
  m_worker->Stop();
  if (m_visualizer) m_visualizer->Stop();
  if (m_screenLight) m_screenLight->Stop();
  m_requests->Stop();
  // The bus thread wakes the worker for each direct-mode frame: it ends
  // before the worker goes.
  m_bus.reset();
  m_worker.reset();
  m_sessionLight.reset();
  SettingsStore::Instance().Close();
}

bool KeyboardDlg::CreateMainWindow() {
  // A window that starts hidden is shown (or minimised) by RunModal.
  const DWORD style = platform::WS_POPUP | (m_options.startHidden ? 0 : platform::WS_VISIBLE) |
                      platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;
  // Made in the middle of the work area, so that it does not first appear
  // in the corner and then jump.
  const platform::Rect work = platform::GetWorkArea();
  CRect place(0, 0, kWidth, kHeight);
  place.OffsetRect(std::max(work.left, work.left + (work.Width() - kWidth) / 2),
                   std::max(work.top, work.top + (work.Height() - kHeight) / 2));
  if (!Create(0, Manager::GetDeviceName().c_str(), style, 0, place)) return false;
  CenterWindow(nullptr);
  if (m_options.startHidden) {
    // Hidden only where the tray can bring it back (the icon exists by
    // now: OnInitDialog added it).
    m_startShow = m_tray && m_tray->IsShown() ? platform::SW_HIDE : platform::SW_SHOWMINIMIZED;
    ShowWindow(m_startShow);
  }
  return true;
}

int KeyboardDlg::RunModal() {
  ShowModal(m_startShow);
  return m_exitCode;
}

int KeyboardDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  m_uiHandle = GetSafeHwnd();
  SetIcon(107);
  m_tray->Add();
  m_configuration = ReadConfiguration(m_folder);
  ApplyConfiguration(m_configuration, *this);
  m_frame.ShowWebsiteButton(IsReachableWebAddress(m_configuration.software.website_address));
  m_blockedWords = DefaultBlockedWords();
  SetMTimer(kAnimationPeriodMs);
  // No sound server is asked for anything until the music light is shown.
  m_visualizer = std::make_unique<Visualizer>(platform::AudioLoopback::Create({}, false));
  m_screenLight = MakeWindowScreenLight(GetNativeWindow());
  m_liveStep = std::make_unique<LiveLightStep>(*m_visualizer, *m_screenLight);
  m_liveColours = std::make_unique<LiveColourMailbox>(GetNativeWindow(), AppMessage::LiveColours);
  m_visualizer->Start();
  m_screenLight->Start(m_layout.GridColumns(), m_layout.GridRows());
  m_worker->SetLiveSources(m_liveStep.get(), m_liveColours.get());
  SdkLight::Host sdkHost;
  sdkHost.postToUi = [this](std::function<void()> work) { PostToUi(std::move(work)); };
  sdkHost.wakeWorker = [this] { WakeWorker(); };
  sdkHost.stateChanged = [this] { PublishState(); };
  m_sdk = std::make_unique<SdkLight>(*m_service, std::move(sdkHost));
  m_sdk->FollowStoredSetting();
  m_sdkSettings->LoadFromStore();
  m_worker->AddDirectLight(m_sdk.get());
  m_bus = std::make_unique<BusService>(*this);
  if (m_bus->Start()) {
    m_worker->AddDirectLight(m_bus.get());
  } else {
    m_bus.reset();
  }
  m_worker->Start(CThreadBasic::kDefaultPeriodMs);
  QueueTask(DeviceTask::DetectDevice);
  StartSessionLight();
  m_requests->Start();
  StartFocusProfiles();
  return 1;
}

void KeyboardDlg::InitUI(CRect client) {
  m_frame.Build(ReadRegistryInt(L"exit_mode"));
  m_home->Build(m_frame.Container(FrameId::HomeContainer));
  m_customKey->Build(m_frame.Container(FrameId::CustomKeyContainer));
  m_macro->Build(m_frame.Container(FrameId::MacroContainer));
  m_light->Build(m_frame.Container(FrameId::LightContainer));
  m_settings->Build(m_frame.Container(FrameId::SettingsContainer));
  m_sdkSettings->Build(m_frame.Container(FrameId::SettingsContainer));
  m_sessionSettings->Build(m_frame.Container(FrameId::SettingsContainer));
  UISize(client);
}

void KeyboardDlg::UISize(CRect client) {
  if (!m_frame.IsBuilt()) return;
  m_frame.Layout(client);
  for (Page* page : m_pages) page->Layout(client);
}

long KeyboardDlg::OnWindowMessage(unsigned msg, unsigned wParam, long lParam) {
  switch (msg) {
    case platform::WM_LBUTTONDOWN:
      // The press belongs to the move from here on: the controls must not
      // take the pointer, or the window manager could not.
      if (StartMoveFromBackground(CPoint(platform::LowWord(lParam), platform::HighWord(lParam)))) return 0;
      break;
    case platform::WM_SYSCOMMAND:
      // The window manager's close (Alt+F4, the task bar) is the close
      // button's.  While a question is open the window takes no input, and
      // the question answers first.
      if (wParam == platform::SC_CLOSE) {
        if (IsWindowEnabled()) OnCloseButton();
        return 0;
      }
      break;
    case platform::WM_KEYUP:
      // An entry of the function list pressed with Enter or Space is
      // handled once that key is up, as a click's entry once the button is.
      if (m_customKey->HasPendingChoice()) PostToUi([this] { m_customKey->RunPendingChoice(); });
      break;
    case AppMessage::WritesRefused:
      ShowWriteRefusal();
      return 0;
    case AppMessage::DownloadFailed:
      // Its box is modal: it opens here rather than inside posted work, so
      // that the work posted behind it is not held until the box closes.
      m_settings->ShowDownloadFailure();
      return 0;
    case platform::kDeviceChangeMessage:
      if (DevicePresence* presence = m_worker->Presence()) presence->HandlePendingNotifications();
      return 0;
    case OutsideMessage::SoftwareAction:
      m_lastSoftwareAction = static_cast<int>(wParam);
      m_actions->Run(m_lastSoftwareAction);
      return 1;
    case OutsideMessage::ShutdownRequest:
      if (wParam == OutsideMessage::kShutdownValue) ExitProgram();
      return 0;
    case AppMessage::TrayCallback:
      m_tray->OnCallback(lParam);
      return 0;
    case AppMessage::TrayMenuCommand:
      m_tray->OnMenuCommand(static_cast<unsigned>(lParam));
      return 0;
    case AppMessage::ApplyLanguage:
      ApplyLanguage();
      break;
    case AppMessage::KeyHookEvent:
      return m_macro->OnRecorderMessage(wParam, lParam);
    case AppMessage::KeyMenuCommand:
      // The menu names its item in lParam.
      return m_customKey->OnMenuCommand(static_cast<unsigned>(lParam != 0 ? lParam : static_cast<long>(wParam)));
    case AppMessage::ProfileMenuCommand:
      return m_customKey->OnProfileMenuCommand(static_cast<unsigned>(lParam));
    case AppMessage::MacroMenuCommand:
      return m_macro->OnMenuCommand(static_cast<unsigned>(lParam));
    case platform::WM_KILLFOCUS:
      // Keys typed into another window are not the macro's: recording ends
      // when the focus goes, as it does when the window is hidden.
      m_macro->OnWindowDeactivated();
      break;
    case platform::WM_SHOWWINDOW:
      if (wParam == 0) m_macro->OnWindowDeactivated();
      // Minimised or put in the tray: the light page's picture stops, the
      // keyboard's light goes on.
      UpdateLiveLight();
      break;
    case platform::WM_KEYDOWN:
      // The reactive effects of the picture answer the keys typed here.
      if (LightPageShown()) m_light->OnKeyPressed(static_cast<int>(wParam));
      break;
    case AppMessage::LiveColours:
      m_light->ShowLiveColours();
      return 0;
    case AppMessage::ScreenLightEnded:
      m_light->OnScreenLightEnded(static_cast<ScreenLightState>(wParam));
      return 0;
    case platform::WM_PAINT: {
      const long result = MDialog::OnWindowMessage(msg, wParam, lParam);
      // A developer's switch for start-up timing: one line when the first
      // frame has been shown.
      if (!m_firstFramePainted) {
        m_firstFramePainted = true;
        if (std::getenv("KESTREL_TRACE_STARTUP")) std::fprintf(stderr, "kestrel: first frame shown\n");
      }
      return result;
    }
    default:
      break;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

int KeyboardDlg::OnTimer(unsigned id) {
  if (id == kActionTimer) m_actions->Tick();
  if (id == kEffectPreviewTimer) m_light->OnEffectPreviewTimer();
  if (id == kStoreRetryTimer) m_storeNotice->Retry(Store());
  return 0;
}

void KeyboardDlg::ShowProfileOnly(int profile) {
  m_worker->SetCurrentProfile(profile);
  ShowAssignments(profile);
}

long KeyboardDlg::OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  if (!AcceptsCode(id, code)) return 0;
  switch (id) {
    case FrameId::TabStrip:
      OnTabChange(static_cast<int>(wParam));
      return 0;
    case HomeId::DeviceIndicator:
      if (!m_home->IsEntryConnected(static_cast<int>(wParam))) return 0;
      m_frame.ShowTabStrip(true);
      m_frame.ShowCaptionStrip(true);
      if (TraitsOfDeviceType(GetDeviceType()).opensCustomKeyPage) SelectTabIndex(1);
      return 0;
    case FrameId::Close:
      OnCloseButton();
      return 0;
    case FrameId::Minimise:
      OnMinimize();
      return 0;
    case FrameId::Website:
      if (IsReachableWebAddress(m_configuration.software.website_address)) {
        platform::ShellOpen(m_configuration.software.website_address);
      }
      return 0;
    default:
      return RouteToPage(id, code, wParam, lParam);
  }
}

// A page's controls see the codes the page names; the window's own see clicks.
bool KeyboardDlg::AcceptsCode(unsigned id, unsigned code) const {
  for (const Page* page : m_pages) {
    if (page->Owns(id)) return page->AcceptsCode(id, code);
  }
  return code == CN_CLICK;
}

long KeyboardDlg::RouteToPage(unsigned id, unsigned code, unsigned wParam, long lParam) {
  for (Page* page : m_pages) {
    if (page->Owns(id)) return page->OnMessage(id, code, wParam, lParam);
  }
  return 0;
}

bool KeyboardDlg::StartMoveFromBackground(CPoint point) {
  PaintManager& manager = GetPaintManager();
  if (!IsBackground(manager.GetHoverControl(), point)) return false;
  platform::Window* window = GetNativeWindow();
  if (!window) return false;
  // A press on the background leaves no control focused, as a press on
  // any other place that takes no input.
  manager.SetFocusControl(nullptr);
  window->ReleaseCapture();
  window->StartWindowDrag(window->ClientToScreen({point.x, point.y}));
  return true;
}

int KeyboardDlg::OnLButtonUp(unsigned flags, CPoint point) {
  (void)flags;
  (void)point;
  // A function-list entry pressed on the custom key page is handled once
  // this release has reached the controls (posted work runs after it).
  if (m_customKey->HasPendingChoice()) PostToUi([this] { m_customKey->RunPendingChoice(); });
  return 0;
}

void KeyboardDlg::CloseAndDestroy() {
  if (m_closing) return;
  m_closing = true;
  if (m_sdk) m_sdk->Stop();
  UpdateLiveLight();
  m_tray->DropTip();
  m_tray->Remove();
  m_firmwareUpdate->Cancel();
  if (m_bus) m_bus->GiveLightBack(std::chrono::seconds(3));
  StopSessionLight();
  m_worker->Stop();
  m_bus.reset();
  m_requests->Stop();
  // No notification may arrive for a window that is going.
  m_worker->StopNotifications();
  DestroyWindow();
}

void KeyboardDlg::OnTabChange(int index) {
  m_frame.SelectTab(index);
  m_home->Show(m_frame.GetSelectedItemId() == TabItem::Home);
  if (m_frame.GetSelectedItemId() == TabItem::Light) m_light->LoadFromStore();
  // Leaving the light page ends only the preview: the keyboard goes on
  // showing the music or the screen.
  UpdateLiveLight();
}

void KeyboardDlg::ShowLiveLight(int capabilities) {
  m_liveModeCapabilities = capabilities & LightCapability::HostDriven;
  UpdateLiveLight();
}

bool KeyboardDlg::LightPageShown() const {
  // Minimised by the window manager, or unmapped by it, counts as hidden:
  // nobody sees the picture.
  return m_frame.IsBuilt() && m_frame.GetSelectedItemId() == TabItem::Light && IsOnScreen();
}

void KeyboardDlg::UpdateLiveLight() {
  const PresenceState state = GetPresence();
  // The stream needs the cable: the wireless link is too slow for it, and
  // the keyboard keeps its own stored mode meanwhile.
  const bool wired = state.deviceFound && state.modelPresent && state.connectionMode <= 0;
  const bool run = m_liveModeCapabilities != 0 && wired && TraitsOfDeviceType(GetDeviceType()).streamsLiveColours && !m_closing;
  const int capabilities = run ? m_liveModeCapabilities : 0;
  m_worker->SetLivePreview(run && LightPageShown());
  if (m_light) m_light->UpdateEffectPreview();
  m_worker->SetLiveCapabilities(capabilities, run);
}

void KeyboardDlg::LightShown() {
  if (m_sdk) m_sdk->Refresh();
}

void KeyboardDlg::OnServiceLightChange(const LightChange& change) {
  // Programs following the state over the bus hear of the mode.
  if (m_bus) m_bus->Refresh();
  // The page shows a change it made itself already; one made through
  // another door it reads from the store.
  if (change.door != Door::Window && m_light) m_light->LoadFromStore();
  LightShown();
}

void KeyboardDlg::SelectTabIndex(int index) { OnTabChange(index); }

std::wstring KeyboardDlg::Text(int id) const { return GetLanguageString(kLanguageSection, id); }

SettingsStore& KeyboardDlg::Store() { return SettingsStore::Instance(); }

// ConfigurationSink: the order is ApplyConfiguration's.

void KeyboardDlg::AddDevice(const std::wstring& name, int deviceType) { m_home->AddDevice(name, deviceType); }

void KeyboardDlg::AddDeviceEntry(int vid, int pid, const std::wstring& productName, int deviceType, int mode,
                                 const std::wstring& interfacePattern) {
  const auto v = static_cast<uint32_t>(vid);
  const auto p = static_cast<uint32_t>(pid);
  m_worker->AddDeviceEntry(DeviceEntry{v, p, productName, deviceType, mode, interfacePattern});
}

void KeyboardDlg::SetVersionText(const std::wstring& text) { m_home->SetVersionText(text); }
void KeyboardDlg::SetCopyrightText(const std::wstring& text) { m_home->SetNoticeText(text); }

void KeyboardDlg::DescribeDeviceType(int deviceType) {
  const DescriptionLoad load =
      LoadDeviceDescription(m_folder, deviceType, m_configuration.keyboards, m_features, m_layout);
  m_worker->SetDeviceType(m_features.current_device_type);
  ApplyDeviceDescription(load, m_features, m_layout, OwnMacroSizeLimit(m_features.current_device_type), *this);
}

void KeyboardDlg::RegisterDeviceNotifications() {
  platform::DeviceMonitorOptions options;
  options.source = m_options.monitorSource;
  if (DevicePresence* presence = m_worker->Presence()) presence->RegisterDeviceArrival(GetNativeWindow(), options);
}

void KeyboardDlg::OpenSettingsStore(const std::wstring& keyboardName) {
  SettingsStore::Instance().Open(UserDataFolder(), keyboardName);
  m_storeNotice->Opened(SettingsStore::Instance());
  AttachPendingWrites(true);
}

void KeyboardDlg::ShowFirmwareButton(bool show) { m_settings->ShowFirmwareButton(show); }

void KeyboardDlg::ShowPages(int pageFlags) {
  m_worker->SetFeatureMask(pageFlags);
  m_frame.SetTabVisible(1, pageFlags & kFeatureKeys);
  m_frame.SetTabVisible(2, pageFlags & kFeatureMacros);
  m_frame.SetTabVisible(3, pageFlags & kFeatureLighting);
}

void KeyboardDlg::ApplyLanguage() {
  m_frame.ApplyLanguage(ReadRegistryInt(L"exit_mode"));
  for (Page* page : m_pages) page->ApplyLanguage();
  // Display names follow the language: re-read them by the new rules.
  auto items = m_customKey->Profiles();
  ProfileRules rules = Profiles();
  for (auto& item : items) {
    std::wstring stored;
    if (!Store().DbGetProfileName(item.id, stored)) continue;
    Profile profile;
    profile.profile = item.id;
    profile.name = stored;
    item.name = rules.DisplayName(profile);
  }
  m_customKey->ShowProfiles(std::move(items), m_customKey->SelectedProfileIndex());
  // The caption's "Profile 2 - for Firefox" in the new words.
  if (m_focusReason) ShowFocusReason();
}

void KeyboardDlg::ReloadFromStore() {
  if (m_sdk) m_sdk->FollowStoredSetting();
  m_sdkSettings->LoadFromStore();
  ReloadSessionLight();
  AttachPendingWrites(false);
  if (GetFeatureMask() & kFeatureMacros) m_macro->LoadFromStore();
  if (GetFeatureMask() & kFeatureKeys) LoadProfileList();
  if (GetFeatureMask() & kFeatureLighting) m_light->LoadFromStore();
  if (m_focusProfiles) m_focusProfiles->OnStoreReloaded();
}

void KeyboardDlg::LoadMacros() { m_macro->LoadFromStore(); }

void KeyboardDlg::LoadLighting() { m_light->LoadFromStore(); }

// What the worker found, and the wait for its writes.

void KeyboardDlg::CloseWaitDialog() {
  if (m_waitDlg) m_waitDlg->DoOK();
}

void KeyboardDlg::ClosePopUps() {
  for (const wchar_t* title : {L"CloseWindowTipDlg", L"CustomKeyDlg", L"WaitDlg", L"Menu Window"}) {
    platform::CloseWindowsByTitle(title);
  }
  for (const platform::WindowHandle box : platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle)) {
    platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
  }
  for (const wchar_t* title : {L"KeyboardTip Window", L"ComboWnd"}) {
    for (const platform::WindowHandle handle : platform::FindWindowsByTitle(title)) {
      if (platform::Window* window = platform::WindowFromHandle(handle)) window->Show(platform::SW_HIDE);
    }
  }
}

void KeyboardDlg::HideDeviceControls() {
  SelectTabIndex(0);
  m_frame.ShowDeviceIcons(false);
  m_frame.ClearPageHeading();
  // The pages that work on the store alone stay in reach: their changes
  // are stored and the held writes take them to the keyboard once it is
  // found.  The light page shows and streams what only a keyboard can
  // show, so it waits for one.
  const int mask = GetFeatureMask();
  m_frame.SetTabVisible(1, (mask & kFeatureKeys) != 0);
  m_frame.SetTabVisible(2, (mask & kFeatureMacros) != 0);
  m_frame.SetTabVisible(3, false);
  m_frame.ShowTabStrip(true);
  // Without a keyboard no LoadDeviceData fills them: the first time they
  // show the store here; later they still show it.
  if (!m_pagesLoaded) {
    m_pagesLoaded = true;
    if (mask & kFeatureMacros) m_macro->LoadFromStore();
    if (mask & kFeatureKeys) LoadProfileList();
  }
}

void KeyboardDlg::DetectionFollowUp(const PresenceState& state) {
  ClosePopUps();
  // The tip follows once the pages say what was found.
  PostToUi([this] { UpdateTrayTip(); });
  // The keyboard came, went or changed its link: the live light follows.
  UpdateLiveLight();
  if (!state.deviceFound) {
    m_home->ShowStatus(state.status);
    HideDeviceControls();
    return;
  }
  m_home->ShowStatus(DeviceStatus::Present);
  const bool wireless = IsWireless(state.connectionMode);
  const FamilyTraits& family = TraitsOfDeviceType(GetDeviceType());
  if (family.opensCustomKeyPage) {
    for (int index = 1; index <= 4; ++index) m_frame.SetTabVisible(index, true);
    SelectTabIndex(family.wirelessOpensHome && wireless ? 0 : 1);
  }
  if (wireless && !state.modelPresent) {
    m_home->ShowStatus(DeviceStatus::Absent);
    HideDeviceControls();
    m_frame.ShowCaptionStrip(false);
    return;
  }
  m_pagesLoaded = true;
  m_frame.ShowTabStrip(true);
  m_frame.ShowConnectionMode(state.connectionMode);
  m_frame.ShowDeviceIcons(true);
  m_frame.ShowPageHeading(TabItem::CustomKey);
  if (family.opensCustomKeyPage || !wireless) SelectTabIndex(1);
}

void KeyboardDlg::ShowWaitDialog() {
  // A new write replaces the dialog of the previous one.
  if (m_waitDlg) m_waitDlg->DoOK();
  WaitDlg dialog;
  m_waitDlg = &dialog;
  dialog.ShowOver(*this);
  if (m_waitDlg == &dialog) m_waitDlg = nullptr;
}

// The close button, and the keyboard's state for the tray's tip.

std::wstring KeyboardDlg::TrayStateText() {
  std::wstring state = ConnectionStateText();
  if (m_worker->AnyPending()) state += L" - " + Text(TextId::ChangesPending);
  return state;
}

std::wstring KeyboardDlg::ConnectionStateText() {
  std::wstring state;
  const std::wstring keyboard = m_home->ConnectedName();
  if (m_home->GetStatus() == DeviceStatus::Present && !keyboard.empty()) {
    // The name as the list and the caption show it: a stored default name
    // reads in the user's language.
    Profile current;
    current.profile = GetCurrentProfile();
    Store().DbGetProfileName(current.profile, current.name);
    std::wstring profile = Profiles().DisplayName(current);
    if (const std::wstring reason = FocusReasonText(); !reason.empty()) profile += L" \u2014 " + reason;
    state = Text(TextId::TrayTipConnected);
    for (const auto& [mark, value] : {std::pair<std::wstring, std::wstring>{L"%1", keyboard}, {L"%2", profile}}) {
      if (const size_t at = state.find(mark); at != std::wstring::npos) state.replace(at, mark.size(), value);
    }
    return state;
  }
  return Text(m_home->GetStatus() == DeviceStatus::PresentNotAccessible ? TextId::StatusNotAccessible
                                                                         : TextId::StatusNotConnected);
}

int KeyboardDlg::AskCloseBehaviour() {
  using HideTarget = CloseWindowTipDlg::HideTarget;
  const HideTarget target = m_tray->IsShown() ? HideTarget::Tray
                            : platform::HasWindowManager() ? HideTarget::TaskBar
                                                           : HideTarget::Withdrawn;
  const int chosen = ::AskCloseBehaviour(this, target);
  m_frame.ShowExitMode(chosen ? chosen : ReadRegistryInt(L"exit_mode"));
  return chosen;
}

void KeyboardDlg::OnCloseButton() {
  int mode = ReadRegistryInt(L"exit_mode");
  if (mode != kExitModeHide && mode != kExitModeExit) {
    // Left without an answer, the question changes nothing: the window
    // stays as it is.
    mode = AskCloseBehaviour();
    if (mode == 0) return;
  }
  if (mode == kExitModeHide) {
    HideToTray();
    return;
  }
  ExitProgram();
}

void KeyboardDlg::HideToTray() {
  if (m_tray->IsShown()) {
    ShowWindow(platform::SW_HIDE);
  } else {
    // Without a window manager the minimised window is withdrawn.
    OnMinimize();
  }
}

void KeyboardDlg::ExitProgram() {
  m_exitCode = 0;
  // A question or menu left open would keep its modal loop, and with it
  // the program, running.
  ClosePopUps();
  CloseAndDestroy();
}

void KeyboardDlg::ShowFirstColourScheme() { m_light->SelectFirstScheme(); }

void KeyboardDlg::ReportDownloadFailure() { PostMessageW(AppMessage::DownloadFailed, 0, 0); }

// What is owed to the keyboard, as the user sees it.

void KeyboardDlg::AttachPendingWrites(bool fromEarlierRun) {
  m_worker->AttachPendingWrites(Store(), fromEarlierRun);
  if (fromEarlierRun) ShowPendingState();
}

void KeyboardDlg::ShowPendingState() {
  m_home->ShowPending(m_worker->AnyPending());
  UpdateTrayTip();
}

void KeyboardDlg::ReportWriteRefusal() {
  // The box waits for the user: it opens from a message of its own, so the
  // work posted behind it is not held until it closes, and the worker goes
  // on trying meanwhile.
  PostMessageW(AppMessage::WritesRefused, 0, 0);
}

void KeyboardDlg::ShowWriteRefusal() {
  ShowMessageBox(this, Text(TextId::WritesRefused), Text(TextId::WritesRefusedTitle), CUIMessageBox::kStyleOk);
}

void KeyboardDlg::SetCurrentLightMode(int mode) {
  m_worker->SetCurrentLightMode(mode);
  if (m_bus) m_bus->Refresh();
}

void KeyboardDlg::UpdateTrayTip() {
  m_tray->UpdateTip();
  // What the tip says is what the bus's properties say.
  PublishState();
}

void KeyboardDlg::PublishState() {
  if (m_bus) m_bus->Refresh();
}
