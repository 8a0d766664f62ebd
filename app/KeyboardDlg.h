#pragma once
// The main window and the program's one controller.  It builds the frame
// and the pages (each page is a class of app/pages/ and handles its own id
// range), routes window messages and control notifications, keeps the
// current profile and tab, and owns the worker (DeviceWorker) that does
// every exchange with the keyboard, one queued task at a time.
//
// Threads: everything runs on the UI thread except the operations marked
// "any thread".  The worker never touches a control: what it changes on
// screen it posts (PostToUi) and the UI thread runs it, in the order posted.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DeviceWorker.h"
#include "app/HomeIndicator.h"
#include "app/MainFrame.h"
#include "app/TrayController.h"
#include "app/WorkerQueue.h"
#include "app/service/KeyboardService.h"
#include "app/pages/MacroPage.h"
#include "app/pages/PageHost.h"
#include "device/TaskSink.h"
#include "model/Configuration.h"
#include "model/ConfigurationSink.h"
#include "model/DeviceInfo.h"
#include "model/KeyColour.h"
#include "model/KeyboardLayout.h"
#include "platform/DeviceMonitor.h"
#include "platform/InstanceLock.h"
#include "platform/TrayIcon.h"
#include "platform/UiLoop.h"
#include "store/ProfileRules.h"
#include "toolkit/core/MDialog.h"

class BusService;
class CustomKeyPage;
class FirmwareUpdate;
class FocusProfiles;
class DesktopNotices;
class LightingModel;
class LiveColourMailbox;
class LiveLightStep;
class ScreenLight;
class Visualizer;
class HandOver;
class InstanceRequests;
class HomePage;
class LightPage;
class MacroPage;
class Page;
class SdkLight;
class SessionLightFollower;
class SessionSettingsPage;
class DesktopSettingsPage;
class SdkSettingsPage;
class SettingsPage;
class SettingsStore;
class SoftwareActions;
class StoreNotice;
class WaitDlg;

class KeyboardDlg : public MDialog,
                    private PageHost,
                    private DeviceWorker::UiSide,
                    private ConfigurationSink {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  // Feature mask bits: which pages the keyboard offers.
  static constexpr int kFeatureKeys = DeviceWorker::kFeatureKeys;
  static constexpr int kFeatureMacros = DeviceWorker::kFeatureMacros;
  static constexpr int kFeatureLighting = DeviceWorker::kFeatureLighting;

  struct Options {
    // Where config.xml, layouts/ and language/ are; empty: the program's folder.
    std::wstring programFolder;
    // Where outside requests wait for the window; may be null.
    HandOver* handOver = nullptr;
    // Unset: KESTREL_DEVICE_MONITOR ("udev", "kernel" or "poll"), else the
    // best source the machine offers.
    std::optional<platform::DeviceMonitorSource> monitorSource;
    // Starts in the tray (minimised where there is no tray) instead of
    // showing the window.
    bool startHidden = false;
  };

  explicit KeyboardDlg(Options options);
  ~KeyboardDlg() override;

  // Creates the window (borderless, 1280 x 720, centred, titled with the
  // device name); false when it cannot be made.  RunModal then runs it
  // until it is closed and returns the program's exit code: 0 when the
  // user or a shutdown request ended it, 1 when the window was destroyed
  // otherwise.
  bool CreateMainWindow();
  int RunModal();

  // MDialog
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override;
  int OnInitDialog() override;
  void InitUI(CRect client) override;
  void UISize(CRect client) override;
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override;
  int OnLButtonUp(unsigned flags, CPoint point) override;
  int OnTimer(unsigned id) override;
  // Stops the worker and the device notifications, then destroys the window.
  virtual void CloseAndDestroy();
  int GetExitCode() const { return m_exitCode; }

  // The light page's likeness of a built-in effect: 30 frames a second.
  static constexpr unsigned kEffectPreviewTimer = 23003;
  static constexpr unsigned kEffectPreviewPeriodMs = 34;
  // The tray icon; null while there is none.
  const platform::TrayIcon* Tray() const { return m_tray->Icon(); }
  // Asks what the close button does; the confirmed choice (1 hide, 2 exit)
  // or 0.  The close button's tip follows the choice.
  int AskCloseBehaviour();
  // What the close button does.
  void OnCloseButton();
  // Ends the program: the icon goes, the window closes, exit code 0.
  void ExitProgram();

  // Any thread.
  void QueueTask(const DeviceRequest& request) override { m_worker->QueueTask(request); }
  bool IsTaskQueueEmpty() const { return m_worker->IsTaskQueueEmpty(); }
  // A direct light was claimed: a sleeping worker starts its steps now.
  void WakeWorker() { m_worker->Wake(); }
  // The worker itself, for the bus service, which waits for what it sent.
  DeviceWorker& Worker() { return *m_worker; }
  bool IsTaskWaiting(DeviceTask task) const override { return m_worker->IsTaskWaiting(task); }
  // Work for a window that is gone is dropped; the handle is the one kept
  // when the window was made, so no thread reads the window's own state
  // while the UI thread destroys it.
  void PostToUi(std::function<void()> work) override { platform::PostToUi(m_uiHandle.load(), std::move(work)); }
  PresenceState GetPresence() const override { return m_worker->GetPresence(); }

  // What the pages call (PageHost).
  MDialog& Window() override { return *this; }
  void ShowWaitDialog() override;
  WaitDlg* CurrentWaitDialog() const { return m_waitDlg; }
  void LoadProfileList() override;
  void ShowAssignments(int profile) override;
  std::wstring MakeUniqueName(const std::wstring& base, const std::vector<std::wstring>& itemTexts) const;
  void OnProfileClicked(int profileId) override;
  void OnProfileRenamed(size_t index, int profileId, const std::wstring& text) override;
  void ApplyLanguage() override;
  // The store was changed by another program: show what it holds now.
  void ReloadFromStore() override;
  void StartEffectPreviewTimer() override { SetTimer(kEffectPreviewTimer, kEffectPreviewPeriodMs); }
  void StopEffectPreviewTimer() override { KillTimer(kEffectPreviewTimer); }
  void ShowFirstColourScheme() override;
  void LockTabs(bool locked) override { m_frame.EnableTabStrip(!locked); }
  void ReportDownloadFailure() override;
  void SelectTabIndex(int index);

  // The settings store, for the window's own collaborators (the bus, the
  // lighting programs' server); the pages reach it only through the rules
  // below (app/KeyboardDlgRules.cpp).
  SettingsStore& Store();
  ProfileRules Profiles() override;
  MacroRules MacroRuleSet() override;
  KeyAssignmentRules KeyRules() override;
  ActivationRules ActivationRuleSet() override;
  KeyboardService& Service() override { return *m_service; }
  std::unique_ptr<MusicLightSettings> MakeMusicSettings() override;
  void RecreateStore(const std::wstring& keyboardName) override;
  int GetCurrentProfile() const override { return m_worker->CurrentProfile(); }
  int GetCurrentTab() const { return m_frame.GetSelectedTab(); }
  int GetFeatureMask() const { return m_worker->FeatureMask(); }
  int GetDeviceType() const override { return m_worker->DeviceType(); }
  const Configuration& Config() const override { return m_configuration; }
  const KeyboardLayout& Layout() const override { return m_layout; }
  // What the keyboard's device description offers (light modes, defaults).
  const DeviceFeatures& Features() const override { return m_features; }
  MainFrame& Frame() { return m_frame; }
  HomePage& Home() { return *m_home; }
  CustomKeyPage& CustomKey() { return *m_customKey; }
  MacroPage& Macros() override { return *m_macro; }
  LightPage& Light() { return *m_light; }
  // The keyboard's current light mode has `capabilities` (0 for a mode
  // the keyboard runs by itself).  A music or screen mode runs while the
  // keyboard is on the cable, whatever page is shown and whether the
  // window is shown, minimised or in the tray.  UI thread.
  void ShowLiveLight(int capabilities) override;
  // Whether the live colours are running now, and whether the light page's
  // picture shows them (the page is current and the window shown); with
  // no picture to show them on, no frame wakes the UI thread.
  bool LiveLightRunning() const { return m_worker->LiveLightRunning(); }
  bool LivePreviewShown() const override { return m_worker->LivePreviewShown(); }
  // The light page is current in a window that is shown (not minimised, not
  // in the tray).
  bool LightPageShown() const override;
  void LightShown() override;
  // The light mode whose row the light writes send (the light page's current one).
  // Other programs following the state over the bus hear of it.  UI thread.
  void SetCurrentLightMode(int mode) override;
  int GetCurrentLightMode() const { return m_worker->CurrentLightMode(); }
  // Where the worker leaves the live colours for the light page's picture.
  LiveColourMailbox* LiveColours() override { return m_liveColours.get(); }
  Visualizer* MusicVisualizer() override { return m_visualizer.get(); }
  ScreenLight* ScreenColours() override { return m_screenLight.get(); }
  // The software action last asked for with message 1092 (0: none yet).
  int GetLastSoftwareAction() const { return m_lastSoftwareAction; }
  SoftwareActions& Actions() { return *m_actions; }
  SettingsPage& Settings() { return *m_settings; }
  SdkLight* Sdk() override { return m_sdk.get(); }
  // The light that follows the session (KeyboardDlgSession.cpp): the
  // stored choices, and new ones stored and followed at once.  UI thread.
  SessionLightChoices SessionLight() const override;
  bool StoreSessionLight(const SessionLightChoices& choices) override;
  SdkSettingsPage& SdkSettings() { return *m_sdkSettings; }
  // The firmware tool's download, which the worker runs as task 15.
  FirmwareUpdate& FirmwareDownload() override { return *m_firmwareUpdate; }
  // Shows `profile`'s keys as the current profile without storing it as
  // the current one or writing anything to the keyboard.
  void ShowProfileOnly(int profile) override;
  // One key's assignment was stored: the next key-assignment write may send
  // that key alone (protocols that can).  Two different keys before the
  // write, or a write the keyboard missed, make it send the whole profile.
  // UI thread.
  void MarkKeyChanged(int keyCode) override { m_worker->MarkKeyChanged(keyCode); }
  // "K87 connected, Profile 2": the keyboard's state for the tray's tip.
  // UI thread.
  std::wstring TrayStateText();
  // What the bus's properties say follows the window's state now.  UI thread.
  void PublishState();
  std::wstring ConnectionStateText();

 private:
  // ConfigurationSink
  void AddDevice(const std::wstring& name, int deviceType) override;
  void AddDeviceEntry(int vid, int pid, const std::wstring& productName, int deviceType, int mode,
                      const std::wstring& interfacePattern) override;
  void SetVersion(const std::wstring& version) override;
  void SetCopyright(const std::wstring& info) override;
  void DescribeDeviceType(int deviceType) override;
  void RegisterDeviceNotifications() override;
  void OpenSettingsStore(const std::wstring& keyboardName) override;
  // The macro rules check a recording against its device type's own limit
  // when it is stored, so the window keeps no copy of it.
  void SetMacroSizeLimit(int) override {}
  void ShowPages(int pageFlags) override;
  void ShowFirmwareButton(bool show) override;

  // DeviceWorker::UiSide: the worker's results, on the UI thread.
  void DetectionFollowUp(const PresenceState& state) override;
  void CloseWaitDialog() override;
  void EnableInput(bool enable) override { EnableWindow(enable ? 1 : 0); }
  void LoadMacros() override;
  void LoadLighting() override;
  void ShowPendingState() override;
  void ReportWriteRefusal() override;
  // What is owed to the keyboard: the store's notes of owed writes, on the
  // UI thread whenever the store is opened; the first refusal of the run
  // is told in a message box.
  void AttachPendingWrites(bool fromEarlierRun);
  void ShowWriteRefusal();
  void ClosePopUps();
  void HideDeviceControls();

  // The description of an assigned key's tip.
  std::wstring TipDescription(const KeyAssignment& assignment);
  // The close button's "hide": to the tray where an icon is shown,
  // otherwise minimised, or withdrawn where nothing can minimise it; the
  // next start (hand-over) and kestrelctl show bring it back.
  void HideToTray();
  // A press on the window's background starts moving the window; false
  // when the press lies on a control.
  bool StartMoveFromBackground(CPoint point);
  // The tray tip, and the bus properties that say the same.
  void UpdateTrayTip();
  bool AcceptsCode(unsigned id, unsigned code) const;
  long RouteToPage(unsigned id, unsigned code, unsigned wParam, long lParam);
  void OnTabChange(int index);
  std::wstring Text(int id) const;

  Options m_options;
  std::wstring m_folder;
  MainFrame m_frame;
  std::unique_ptr<HomePage> m_home;
  std::unique_ptr<CustomKeyPage> m_customKey;
  std::unique_ptr<MacroPage> m_macro;
  std::unique_ptr<LightPage> m_light;
  std::unique_ptr<SettingsPage> m_settings;
  std::unique_ptr<SdkSettingsPage> m_sdkSettings;
  std::unique_ptr<SessionSettingsPage> m_sessionSettings;
  std::unique_ptr<DesktopSettingsPage> m_desktopSettings;
  std::vector<Page*> m_pages;
  std::unique_ptr<SoftwareActions> m_actions;
  std::unique_ptr<StoreNotice> m_storeNotice;
  std::unique_ptr<FirmwareUpdate> m_firmwareUpdate;

  Configuration m_configuration;
  DeviceFeatures m_features;
  KeyboardLayout m_layout;
  std::vector<std::wstring> m_blockedWords;
  // The keyboard core every door goes through, and the worker as its
  // writer.  Made with the worker; the bus and the lighting programs'
  // server, which call it, go before it.
  std::unique_ptr<WorkerQueue> m_writerQueue;
  std::unique_ptr<KeyboardService> m_service;
  // What a change the core made means for the window.
  void OnServiceLightChange(const LightChange& change);
  // A profile or key change the core made (KeyboardDlgProfiles.cpp).
  void OnServiceSettingsChange(const SettingsChange& change);

  // The window's handle from OnInitDialog on, for PostToUi from any thread.
  std::atomic<platform::WindowHandle> m_uiHandle{0};
  // The home page's indicator, which detection on the worker sets.
  std::unique_ptr<HomeIndicator> m_indicator;
  std::unique_ptr<DeviceWorker> m_worker;
  // Other programs' way in over the session bus (app/bus/); null without
  // one.  It outlives the worker's run, which asks it for direct frames.
  std::unique_ptr<BusService> m_bus;
  // The lighting programs' server (app/SdkLight.h); like the bus, one of
  // the worker's direct lights.
  std::unique_ptr<SdkLight> m_sdk;
  // Its watchers stop before the worker; it goes after the worker, whose
  // last waiters may still let a delay go through it.
  std::unique_ptr<SessionLightFollower> m_sessionLight;
  void StartSessionLight();
  void StopSessionLight();
  void ReloadSessionLight();

  WaitDlg* m_waitDlg = nullptr;
  int m_lastSoftwareAction = 0;
  bool m_closing = false;
  int m_exitCode = 1;
  // How RunModal shows the window.
  int m_startShow = platform::SW_SHOW;
  std::unique_ptr<TrayController> m_tray;
  std::unique_ptr<InstanceRequests> m_requests;
  bool m_firstFramePainted = false;
  // Whether the pages have shown the store once (after a detection).
  bool m_pagesLoaded = false;

  // The one rule for the live light, applied whenever one of its inputs
  // changes: the mode, the page, the window's state, the keyboard's
  // presence and connection, quitting.  UI thread.
  void UpdateLiveLight();
  // The live light: sources, the worker's step and the hand-over of its
  // colours to the UI thread.  Made with the window; the worker is stopped
  // before they go.
  std::unique_ptr<Visualizer> m_visualizer;
  std::unique_ptr<ScreenLight> m_screenLight;
  std::unique_ptr<LiveLightStep> m_liveStep;
  std::unique_ptr<LiveColourMailbox> m_liveColours;
  // UI thread: the current mode's capabilities as the light page says.
  int m_liveModeCapabilities = 0;

  // The keyboard follows the program in front (app/KeyboardDlgFocus.cpp).
 public:
  FocusProfiles* FocusFollow() override { return m_focusProfiles.get(); }
  // The rules were edited: the program in front is looked at again.
  void OnActivationRulesChanged() override;
  // "for Firefox": why the current profile is current; empty when chosen by hand.
  std::wstring FocusReasonText() const;

 private:
  void StartFocusProfiles();
  // Makes `profile` current as the list does, without a wait dialog.
  void SelectProfileForFocus(int profile);
  void ShowFocusReason();
  std::unique_ptr<FocusProfiles> m_focusProfiles;
  MControl* m_focusReason = nullptr;
  // A notice on the desktop when the profile changes without the user
  // choosing it in this window: a rule, a key combination, kestrelctl or
  // another program (app/KeyboardDlgNotices.cpp).  Off when the user
  // unchecked it on the settings page.
 public:
  enum class ProfileCause { Rule, Default, Restored, KeyCombination, AnotherProgram };
  void AnnounceProfile(ProfileCause cause);
  // How many changes were announced so far: a bus call tells its own
  // change apart from one a rule made while it ran.
  unsigned AnnouncedCount() const { return m_announced; }

 private:
  // Shared only so that this header need not know the type.
  std::shared_ptr<DesktopNotices> m_notices;
  unsigned m_announced = 0;
};
