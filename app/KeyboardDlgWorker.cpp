// The worker's side of KeyboardDlg: the run step, the tasks and the
// detection follow-up.  Everything that changes the screen is posted to the
// UI thread with PostToUi, in the order the effects must appear.
#include <chrono>
#include <thread>

#include "app/CUIMessageBox.h"
#include "app/FirmwareUpdate.h"
#include "app/KeyboardDlg.h"
#include "app/WaitDlg.h"
#include "app/pages/HomePage.h"
#include "app/pages/LightPage.h"
#include "app/pages/MacroPage.h"
#include "device/DeviceTask.h"
#include "lighting/LightCapability.h"
#include "lighting/LiveColourMailbox.h"
#include "lighting/LiveLightStep.h"
#include "app/SdkLight.h"
#include "platform/UiLoop.h"

namespace {

constexpr auto kPauseAfterWrite = std::chrono::milliseconds(100);
constexpr int kFeatureProtocolMask = 0x47;

bool IsDetection(int task) {
  return task == TaskCode(DeviceTask::DetectDevice) || task == TaskCode(DeviceTask::RedetectDevice) ||
         task == TaskCode(DeviceTask::RedetectAfterRemoval);
}

// The writes whose content the keyboard must end up with, each kind on its
// own.  A reset is one of them: defaults restored while the keyboard was
// away must not leave it with the old profiles.
bool IsHeldKind(int task) {
  return task == TaskCode(DeviceTask::WriteKeyAssignments) || task == TaskCode(DeviceTask::WriteLighting) ||
         task == TaskCode(DeviceTask::WriteKeyLights) || task == TaskCode(DeviceTask::ResetDevice);
}

bool ShowsWaitDialog(int task) { return IsHeldKind(task); }

bool IsWireless(int mode) { return mode == 1 || mode == 2; }

}  // namespace

void KeyboardDlg::QueueTask(int task) {
  m_tasks.Push(task);
  Wake();
}

// A shown music or screen mode streams a frame on every idle step, so the
// worker keeps its schedule while one is shown.
bool KeyboardDlg::HasWork() {
  return !m_tasks.Empty() || (m_liveCapabilities.load() & LightCapability::HostDriven) != 0 ||
         (m_sdk && m_sdk->Streaming());
}

void KeyboardDlg::RunStep() {
  const std::optional<int> front = m_tasks.Front();
  if (!front) {
    // A lighting program's colours come before the music or screen light's.
    if (!m_sdk || !m_sdk->RunStep(m_layout, m_protocol, Inputs(), GetPresence().deviceFound)) RunLiveStep();
    return;
  }
  const int task = *front;
  m_tasks.MarkFrontStarted();
  if (task == TaskCode(DeviceTask::DownloadFirmwareTool)) {
    // The download needs no keyboard, and the window stays usable so that
    // it can be cancelled; the settings page keeps other work from being
    // asked for meanwhile.
    m_firmwareUpdate->Run();
    m_tasks.PopFront();
    return;
  }
  if (IsDetection(task)) {
    if (m_presence) m_presence->RunDetectionTask(task);
    const PresenceState state = GetPresence();
    if (m_deviceType > 200 && m_deviceType < 300 && state.status == DeviceStatus::Present) {
      m_featureMask = kFeatureProtocolMask;
    }
    PostToUi([this, state] { DetectionFollowUp(state); });
    if (state.status == DeviceStatus::Present) ResendHeldChanges();
    m_tasks.PopFront();
    return;
  }
  const PresenceState state = GetPresence();
  if (!state.deviceFound || !state.modelPresent) {
    if (IsHeldKind(task)) m_heldWrites.insert(task);
    // The keyboard missed this write: the one that reaches it sends all keys.
    if (task == TaskCode(DeviceTask::WriteKeyAssignments)) m_changedKey.store(-1);
    // Nothing will run for this task, so nothing else would end its wait
    // dialog: close it now.
    if (ShowsWaitDialog(task)) PostToUi([this] { CloseWaitDialog(); });
    m_tasks.PopFront();
    return;
  }
  PostToUi([this] { EnableWindow(0); });
  RunTask(task);
  if (ShowsWaitDialog(task)) {
    PostToUi([this] { CloseWaitDialog(); });
    std::this_thread::sleep_for(kPauseAfterWrite);
  }
  PostToUi([this] { EnableWindow(1); });
  m_tasks.PopFront();
}

void KeyboardDlg::RunTask(int task) {
  switch (static_cast<DeviceTask>(task)) {
    case DeviceTask::LoadDeviceData:
      RunLoadDeviceData();
      break;
    case DeviceTask::WriteKeyAssignments:
    case DeviceTask::WriteLighting:
    case DeviceTask::WriteKeyLights:
    case DeviceTask::ResetDevice:
      RunWriteTask(task);
      break;
    default:
      break;
  }
}

void KeyboardDlg::RunWriteTask(int task) {
  ProtocolInputs inputs = Inputs();
  m_transport.TakeFailures();
  switch (static_cast<DeviceTask>(task)) {
    case DeviceTask::WriteKeyAssignments:
      if (const int key = m_changedKey.exchange(0); key > 0) {
        inputs.currentKey = key;
        m_protocol.State().SingleKeyPending = true;
      } else {
        m_protocol.State().SingleKeyPending = false;
      }
      m_protocol.WriteKeyAssignments(inputs, m_layout);
      break;
    case DeviceTask::WriteLighting:
      m_protocol.WriteLighting(inputs, m_layout);
      break;
    case DeviceTask::WriteKeyLights:
      m_protocol.WriteKeyLights(inputs, m_layout);
      break;
    case DeviceTask::ResetDevice:
      m_protocol.ResetDevice(inputs, m_layout, [this] { PostToUi([this] { ReloadFromStore(); }); });
      break;
    default:
      return;
  }
  if (!IsHeldKind(task)) return;
  if (m_transport.TakeFailures() > 0) {
    m_heldWrites.insert(task);
  } else {
    m_heldWrites.erase(task);
  }
}

void KeyboardDlg::ResendHeldChanges() {
  // After LoadDeviceData, which the detection has just queued.  A held
  // reset goes first: the writes held with it carry what was changed
  // after the defaults came back, and a later reset would undo them.
  const int reset = TaskCode(DeviceTask::ResetDevice);
  if (m_heldWrites.count(reset) != 0) QueueTask(reset);
  for (const int task : m_heldWrites) {
    if (task != reset) QueueTask(task);
  }
  m_heldWrites.clear();
}

void KeyboardDlg::RunLoadDeviceData() {
  const int mask = m_featureMask.load();
  if (mask & kFeatureMacros) PostToUi([this] { m_macro->LoadFromStore(); });
  if (mask & kFeatureKeys) {
    if (m_deviceType > 200 && m_deviceType < 300) m_protocol.SyncKeySlots(Inputs(), m_layout);
    PostToUi([this] { LoadProfileList(); });
  }
  if (mask & kFeatureLighting) PostToUi([this] { m_light->LoadFromStore(); });
}

// With nothing queued and a music or screen mode current, the keyboard
// (over the cable) shows the live colours, and so does the light page's
// picture while it is shown.  The command protocol streams them; other
// families have no stream.
void KeyboardDlg::RunLiveStep() {
  const int capabilities = m_liveCapabilities.load();
  if (!(capabilities & LightCapability::HostDriven) || !m_liveStep || m_deviceType >= 200) return;
  if (!GetPresence().deviceFound) return;
  m_liveStep->Run(capabilities, m_layout, m_protocol, Inputs(), m_liveFrame);
  // Nobody sees a hidden picture: no message wakes the UI thread for it.
  if (!m_liveFrame.empty() && m_livePreview.load()) m_liveColours->DeliverReusing(m_liveFrame);
}

ProtocolInputs KeyboardDlg::Inputs() const {
  ProtocolInputs inputs;
  const int profile = m_currentProfile.load();
  inputs.profile = profile > 0 ? profile : 1;
  inputs.fnLayer = 0;
  inputs.deviceType = m_deviceType;
  const int mode = GetPresence().connectionMode;
  inputs.connectionMode = mode < 0 ? 0 : mode;
  inputs.lightMode = m_currentLightMode.load();
  return inputs;
}

// UI thread from here on.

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
  const int mask = m_featureMask.load();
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
  if (m_deviceType <= 299) {
    for (int index = 1; index <= 4; ++index) m_frame.SetTabVisible(index, true);
    SelectTabIndex(m_deviceType > 200 && wireless ? 0 : 1);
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
  if (!(wireless && m_deviceType >= 300)) SelectTabIndex(1);
}

void KeyboardDlg::ShowWaitDialog() {
  // A new write replaces the dialog of the previous one.
  if (m_waitDlg) m_waitDlg->DoOK();
  WaitDlg dialog;
  m_waitDlg = &dialog;
  dialog.ShowOver(*this);
  if (m_waitDlg == &dialog) m_waitDlg = nullptr;
}
