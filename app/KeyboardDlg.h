#pragma once
// The main window and the program's one controller.  It builds the frame
// and the pages (each page is a class of app/pages/ and handles its own id
// range), routes window messages and control notifications, keeps the
// current profile and tab, and owns the worker that does every exchange
// with the keyboard, one queued task at a time.
//
// Threads: everything runs on the UI thread except RunStep (the worker)
// and the operations marked "any thread".  The worker never touches a
// control: what it changes on screen it posts (PostToUi) and the UI thread
// runs it, in the order posted.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/CThreadBasic.h"
#include "app/CheckedTransport.h"
#include "app/MainFrame.h"
#include "app/TaskQueue.h"
#include "device/DeviceIndicator.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/DevicePresence.h"
#include "device/MacroEncoding.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "device/TaskSink.h"
#include "model/Configuration.h"
#include "model/ConfigurationSink.h"
#include "model/DeviceInfo.h"
#include "model/KeyboardLayout.h"
#include "platform/DeviceMonitor.h"
#include "platform/InstanceLock.h"
#include "platform/TrayIcon.h"
#include "store/ProfileRules.h"
#include "toolkit/core/MDialog.h"

class CustomKeyPage;
class FirmwareUpdate;
class LightingModel;
class LiveColourMailbox;
class LiveLightStep;
class ScreenLight;
class Visualizer;
class HandOver;
class HomePage;
class ToolTipWindow;
class LightPage;
class MacroPage;
class Page;
class SettingsPage;
class SettingsStore;
class SoftwareActions;
class StoreNotice;
class WaitDlg;

class KeyboardDlg : public MDialog,
                    public CThreadBasic,
                    private TaskSink,
                    private DeviceIndicator,
                    private ConfigurationSink {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  // Feature mask bits: which pages the keyboard offers.
  static constexpr int kFeatureKeys = 0x01;
  static constexpr int kFeatureMacros = 0x02;
  static constexpr int kFeatureLighting = 0x04;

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

  // The tray and the close button (KeyboardDlgTray.cpp).
  // The light page's likeness of a built-in effect: 30 frames a second.
  static constexpr unsigned kEffectPreviewTimer = 23003;
  static constexpr unsigned kEffectPreviewPeriodMs = 34;
  // Shows the icon with the first tray that takes it; while none does (the
  // panel starts after us at login, or it was restarted) it tries again
  // when the tray host watch says a host came.
  void AddTrayIcon();
  void RemoveTrayIcon();
  // Null while there is no icon.
  const platform::TrayIcon* Tray() const { return m_tray.get(); }
  // Asks what the close button does; the confirmed choice (1 hide, 2 exit)
  // or 0.  The close button's tip follows the choice.
  int AskCloseBehaviour();
  // What the close button does.
  void OnCloseButton();
  // Ends the program: the icon goes, the window closes, exit code 0.
  void ExitProgram();

  // Any thread.
  void QueueTask(int task) override;
  bool IsTaskQueueEmpty() const { return m_tasks.Empty(); }
  bool IsTaskWaiting(int task) const { return m_tasks.IsWaiting(task); }
  void PostToUi(std::function<void()> work);
  PresenceState GetPresence() const;

  // What the pages call.
  void ShowWaitDialog();
  WaitDlg* CurrentWaitDialog() const { return m_waitDlg; }
  void LoadProfileList();
  void ShowAssignments(int profile);
  bool IsBlockedName(const std::wstring& text) const;
  std::wstring MakeUniqueName(const std::wstring& base, const std::vector<std::wstring>& itemTexts) const;
  void OnProfileClicked(int profileId);
  void OnProfileRenamed(size_t index, int profileId, const std::wstring& text);
  void ApplyLanguage();
  // The store was changed by another program: show what it holds now.
  void ReloadFromStore();
  void SelectTabIndex(int index);

  SettingsStore& Store();
  ProfileRules Profiles();
  int GetCurrentProfile() const { return m_currentProfile.load(); }
  int GetCurrentTab() const { return m_frame.GetSelectedTab(); }
  int GetFeatureMask() const { return m_featureMask.load(); }
  int GetDeviceType() const { return m_deviceType; }
  const Configuration& Config() const { return m_configuration; }
  const KeyboardLayout& Layout() const { return m_layout; }
  // What the keyboard's device description offers (light modes, defaults).
  const DeviceFeatures& Features() const { return m_features; }
  // The protocol state the lighting model shares with the worker.
  ProtocolState& LightProtocolState() { return m_protocol.State(); }
  MainFrame& Frame() { return m_frame; }
  HomePage& Home() { return *m_home; }
  CustomKeyPage& CustomKey() { return *m_customKey; }
  MacroPage& Macros() { return *m_macro; }
  LightPage& Light() { return *m_light; }
  // The keyboard's current light mode has `capabilities` (0 for a mode
  // the keyboard runs by itself).  A music or screen mode runs while the
  // keyboard is on the cable, whatever page is shown and whether the
  // window is shown, minimised or in the tray.  UI thread.
  void ShowLiveLight(int capabilities);
  // Whether the live colours are running now, and whether the light page's
  // picture shows them (the page is current and the window shown); with
  // no picture to show them on, no frame wakes the UI thread.
  bool LiveLightRunning() const;
  bool LivePreviewShown() const { return m_livePreview.load(); }
  // The light page is current in a window that is shown (not minimised, not
  // in the tray).
  bool LightPageShown() const;
  // The colour scheme list's choice: sent at once from the UI thread (the
  // one transfer that does not wait for the worker; the device link keeps
  // it apart from the worker's), then the picture shows the scheme's
  // colours.  While the keyboard is away only the picture changes.
  void SelectColourScheme(LightingModel& lighting, int scheme);
  // The light mode whose row the light writes send (the light page's current one).
  void SetCurrentLightMode(int mode) { m_currentLightMode.store(mode); }
  // Where the worker leaves the live colours for the light page's picture.
  LiveColourMailbox* LiveColours() { return m_liveColours.get(); }
  Visualizer* MusicVisualizer() { return m_visualizer.get(); }
  ScreenLight* ScreenColours() { return m_screenLight.get(); }
  // The music settings of device types 200-299 (the light page's effect,
  // sensitivity, smoothing and colour, by control id): kept here only,
  // nothing reads them further.  -1 for one never chosen.
  void KeepMusicChoice(unsigned id, int value) { m_musicChoices[id] = value; }
  int MusicChoice(unsigned id) const {
    const auto found = m_musicChoices.find(id);
    return found == m_musicChoices.end() ? -1 : found->second;
  }
  // The software action last asked for with message 1092 (0: none yet).
  int GetLastSoftwareAction() const { return m_lastSoftwareAction; }
  SoftwareActions& Actions() { return *m_actions; }
  SettingsPage& Settings() { return *m_settings; }
  // The firmware tool's download, which the worker runs as task 15.
  FirmwareUpdate& FirmwareDownload() { return *m_firmwareUpdate; }
  // Shows `profile`'s keys as the current profile without storing it as
  // the current one or writing anything to the keyboard.
  void ShowProfileOnly(int profile);
  // One key's assignment was stored: the next key-assignment write may send
  // that key alone (protocols that can).  Two different keys before the
  // write, or a write the keyboard missed, make it send the whole profile.
  // UI thread.
  void MarkKeyChanged(int keyCode);

 protected:
  void RunStep() override;
  // Worker thread: queued tasks, or a shown music or screen mode whose idle
  // steps stream the live colours.
  bool HasWork() override;

 private:
  // ConfigurationSink
  void AddDevice(const std::wstring& name, int deviceType) override;
  void AddDeviceEntry(int vid, int pid, const std::wstring& productName, int deviceType, int mode,
                      const std::wstring& interfacePattern) override;
  void SetVersionText(const std::wstring& text) override;
  void SetCopyrightText(const std::wstring& text) override;
  void DescribeDeviceType(int deviceType) override;
  void RegisterDeviceNotifications() override;
  void OpenSettingsStore(const std::wstring& keyboardName) override;
  void SetMacroSizeLimit(int limit) override { m_macroSizeLimit = limit; }
  void ShowPages(int pageFlags) override;
  void ShowFirmwareButton(bool show) override;
  void SetLightRanges(int brightnessMax, int speedMax) override {
    (void)brightnessMax;
    (void)speedMax;
  }
  void ClearKeyboards(int views) override { (void)views; }
  void SetKeyboardPicture(int views, const KeyRect& area, const std::wstring& image, int width,
                          int height) override {
    (void)views;
    (void)area;
    (void)image;
    (void)width;
    (void)height;
  }
  void AddKeyItem(int views, const KeyItem& key) override {
    (void)views;
    (void)key;
  }

  // DeviceIndicator (called by detection on the worker).
  void ResetAllState() override;
  void SetDeviceState(int deviceType, int state) override;

  // Worker side (KeyboardDlgWorker.cpp).
  void RunTask(int task);
  void RunWriteTask(int task);
  void RunLoadDeviceData();
  ProtocolInputs Inputs() const;
  void ResendHeldChanges();
  // UI side of a detection's result.
  void DetectionFollowUp(const PresenceState& state);
  void ClosePopUps();
  void HideDeviceControls();
  void CloseWaitDialog();

  void HandleRequest(const platform::InstanceRequest& request);
  // The description of an assigned key's tip.
  std::wstring TipDescription(const KeyAssignment& assignment);
  void OnTrayCallback(intptr_t what);
  void OnTrayMenuCommand(unsigned item);
  void ShowTrayMenu();
  // Back from the tray (or from the task bar): shown, on top, focused.
  void ShowFromTray();
  // The close button's "hide": to the tray where an icon is shown,
  // otherwise minimised, or withdrawn where nothing can minimise it; the
  // next start (hand-over) and kestrelctl show bring it back.
  void HideToTray();
  // A press on the window's background starts moving the window; false
  // when the press lies on a control.
  bool StartMoveFromBackground(CPoint point);
  void RetryTrayIcon();
  // "Kestrel: K87 connected, Profile 2": the keyboard's state for the tray.
  std::wstring TrayTipText();
  // Below (or above) the icon, where the tray says it is.
  void ShowTrayTip();
  // Gives the tray the keyboard's state as the icon's tip.
  void UpdateTrayTip();
  void HideTrayTip();
  // The icon's owner, messages, name, tip and picture (Kestrel.ico).
  platform::TrayIconOptions TrayOptions();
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
  std::vector<Page*> m_pages;
  std::unique_ptr<SoftwareActions> m_actions;
  std::unique_ptr<StoreNotice> m_storeNotice;
  std::unique_ptr<FirmwareUpdate> m_firmwareUpdate;

  Configuration m_configuration;
  DeviceFeatures m_features;
  KeyboardLayout m_layout;
  int m_deviceType = 0;
  int m_macroSizeLimit = 0;
  std::vector<std::wstring> m_blockedWords;

  DeviceLink m_link;
  DeviceLinkTransport m_linkTransport{m_link};
  CheckedTransport m_transport{m_linkTransport};
  SleepingPacer m_pacer;
  ReportProtocol m_protocol;
  std::unique_ptr<DevicePresence> m_presence;

  TaskQueue m_tasks;
  std::atomic<int> m_featureMask{0x7F};
  std::atomic<int> m_currentProfile{0};
  // Write tasks (6, 7, 8) and resets (10) the keyboard has not received
  // yet: dropped while it was absent, or sent with transfers it did not
  // take.  Worker only.
  std::set<int> m_heldWrites;

  std::mutex m_postedLock;
  std::vector<std::function<void()>> m_posted;

  WaitDlg* m_waitDlg = nullptr;
  std::map<unsigned, int> m_musicChoices;
  int m_lastSoftwareAction = 0;
  bool m_closing = false;
  int m_exitCode = 1;
  // How RunModal shows the window.
  int m_startShow = platform::SW_SHOW;
  std::unique_ptr<platform::TrayIcon> m_tray;
  std::unique_ptr<platform::TrayHostWatch> m_trayWatch;
  platform::TrayIconOptions m_trayOptions;
  // The tip shown while the pointer rests on an XEmbed tray icon.
  std::unique_ptr<ToolTipWindow> m_trayTip;
  bool m_firstFramePainted = false;
  // Whether the pages have shown the store once (after a detection).
  bool m_pagesLoaded = false;

  // The live light: sources, the worker's step and the hand-over of its
  // colours to the UI thread.  Made with the window; the worker is stopped
  // before they go.
  void RunLiveStep();
  // The one rule for the live light, applied whenever one of its inputs
  // changes: the mode, the page, the window's state, the keyboard's
  // presence and connection, quitting.  UI thread.
  void UpdateLiveLight();
  std::unique_ptr<Visualizer> m_visualizer;
  std::unique_ptr<ScreenLight> m_screenLight;
  std::unique_ptr<LiveLightStep> m_liveStep;
  std::unique_ptr<LiveColourMailbox> m_liveColours;
  // Worker thread: the live colours being made; its storage goes round
  // through the mailbox, so a frame costs no allocation.
  std::vector<KeyColour> m_liveFrame;
  // The capabilities of the mode the worker runs live (0: none) and
  // whether its frames go to the light page's picture.
  std::atomic<int> m_liveCapabilities{0};
  std::atomic<bool> m_livePreview{false};
  // UI thread: the current mode's capabilities as the light page says.
  int m_liveModeCapabilities = 0;
  std::atomic<int> m_currentLightMode{0};
  // The key whose change the next key-assignment write sends alone; 0 none,
  // -1 the whole profile.  Set by the UI thread, taken by the worker.
  std::atomic<int> m_changedKey{0};
};
