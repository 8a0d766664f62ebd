// The worker's run step and tasks.  Everything that changes the screen is
// posted to the UI thread with PostToUi, in the order the effects must
// appear.
#include "app/DeviceWorker.h"

#include <chrono>
#include <thread>

#include "app/FirmwareUpdate.h"
#include "device/DeviceTask.h"
#include "device/ProtocolFamily.h"
#include "model/LightCapability.h"
#include "model/LightRows.h"
#include "lighting/LiveColourMailbox.h"
#include "lighting/LiveLightStep.h"
#include "platform/UiLoop.h"
#include "store/SettingsStore.h"

namespace {

constexpr auto kPauseAfterWrite = std::chrono::milliseconds(100);

bool IsDetection(DeviceTask task) {
  return task == DeviceTask::DetectDevice || task == DeviceTask::RedetectDevice ||
         task == DeviceTask::RedetectAfterRemoval;
}

// The writes whose content the keyboard must end up with, each kind on its
// own.  A reset is one of them: defaults restored while the keyboard was
// away must not leave it with the old profiles.
bool IsHeldKind(DeviceTask task) {
  return task == DeviceTask::WriteKeyAssignments || task == DeviceTask::WriteLighting ||
         task == DeviceTask::WriteKeyLights || task == DeviceTask::ResetDevice;
}

bool ShowsWaitDialog(DeviceTask task) { return IsHeldKind(task); }

// The writes that read the whole of their kind from the store, so that one
// of them carries everything the waiting ones of its kind would send.
bool IsCarryingKind(DeviceTask task) {
  return task == DeviceTask::WriteKeyAssignments || task == DeviceTask::WriteLighting ||
         task == DeviceTask::WriteKeyLights;
}

// A task that changes what the keyboard holds in another way than these
// writes (a reset, a new connection, a colour scheme, a stream start): a
// write queued after it must still come after it.
bool KeepsWritesInOrder(DeviceTask task) { return !IsCarryingKind(task); }

}  // namespace

DeviceWorker::DeviceWorker(UiSide& ui, SettingsStore& store, const KeyboardLayout& layout, FirmwareUpdate& firmware,
                           DeviceIndicator& indicator)
    : m_ui(ui),
      m_store(store),
      m_layout(layout),
      m_firmwareUpdate(&firmware),
      m_protocolSource(store),
      m_protocol(m_awaySource, m_transport, m_pacer) {
  m_presence = std::make_unique<DevicePresence>(m_link, static_cast<TaskSink&>(*this), indicator);
}

DeviceWorker::~DeviceWorker() {
  Stop();
  DropWaiters();
  m_presence.reset();
  m_link.CloseAll();
}

void DeviceWorker::AddDeviceEntry(const DeviceEntry& entry) {
  m_link.AddDeviceEntry(entry.vid, entry.pid, entry.productName, entry.deviceType, entry.mode,
                        entry.hidInterface);
  if (m_presence) m_presence->AddConnectionEntry(entry);
}

PresenceState DeviceWorker::GetPresence() const { return m_presence ? m_presence->GetState() : PresenceState{}; }

void DeviceWorker::MarkKeyChanged(int keyCode) {
  const int before = m_changedKey.load();
  m_changedKey.store(before == 0 || before == keyCode ? keyCode : -1);
}

bool DeviceWorker::LiveLightRunning() const { return (m_liveCapabilities.load() & LightCapability::HostDriven) != 0; }

void DeviceWorker::SetLiveCapabilities(int capabilities, bool run) {
  const bool changed = m_liveCapabilities.exchange(capabilities) != capabilities;
  // The sources hear it also when the mode stays: loading the music
  // settings (the light page does on every visit) stops the sound capture
  // until the mode shown says again that it runs.
  if (m_liveStep) m_liveStep->ShowSources(capabilities, run);
  // A sleeping worker starts streaming now.
  if (changed) Wake();
}

void DeviceWorker::QueueTask(const DeviceRequest& request) {
  {
    // The ticket and the place in the queue go together, so that tickets
    // run in the order they are given.
    std::scoped_lock lock(m_ticketLock);
    ++m_queuedCount;
    m_tasks.Push(request);
  }
  Wake();
}

// A shown music or screen mode streams a frame on every idle step, so the
// worker keeps its schedule while one is shown.
bool DeviceWorker::HasWork() {
  if (!m_tasks.Empty() || RetryWaiting()) return true;
  // The away light pauses the live and direct lights: no frame, no wake-up.
  if (m_awaySource.Current()) return false;
  if ((m_liveCapabilities.load() & LightCapability::HostDriven) != 0) return true;
  for (const DirectLight* light : m_directLights) {
    if (light->Active()) return true;
  }
  return false;
}

void DeviceWorker::RunStep() {
  // Writes another one carried end at once, all in this step: a burst of
  // changes costs the keyboard one write of each kind, not one per change.
  std::optional<TaskQueue::Entry> entry = m_tasks.Front();
  while (entry && entry->carrier != 0) {
    FinishCarried(entry->carrier);
    entry = m_tasks.Front();
  }
  if (!entry) {
    if (RunDueRetries()) return;
    if (m_awaySource.Current()) return;
    // A program that paints the keys comes before the music or screen light.
    if (RunDirectLight()) return;
    RunLiveStep();
    return;
  }
  const DeviceRequest front = entry->request;
  const DeviceTask task = front.task;
  m_frontOutcome = {};
  m_tasks.MarkFrontStarted();
  m_protocol.TakeRequest(front);
  m_frontWholeLight = front.wholeLight;
  if (IsCarryingKind(task)) CarryWaiting(task);
  if (task == DeviceTask::StartLightStream) {
    FinishFront();
    return;
  }
  if (task == DeviceTask::SelectColourScheme) {
    // One short report while the window stays usable, as when the list
    // was picked; an absent keyboard hears the scheme with its next light
    // write.
    const PresenceState state = GetPresence();
    if (state.deviceFound && state.modelPresent) m_protocol.SelectColourScheme(Inputs(), m_layout, front.colourScheme);
    FinishFront();
    return;
  }
  if (task == DeviceTask::DownloadFirmwareTool) {
    // The download needs no keyboard, and the window stays usable so that
    // it can be cancelled; the settings page keeps other work from being
    // asked for meanwhile.
    m_firmwareUpdate->Run();
    FinishFront();
    return;
  }
  if (IsDetection(task)) {
    if (m_presence) m_presence->RunDetectionTask(task);
    const PresenceState state = GetPresence();
    const int detectedMask = TraitsOfDeviceType(m_deviceType).detectedPageMask;
    if (detectedMask != 0 && state.status == DeviceStatus::Present) m_featureMask = detectedMask;
    PostToUi([this, state] { DetectionFollowUp(state); });
    if (state.status == DeviceStatus::Present) ResendHeldChanges();
    FinishFront();
    return;
  }
  const PresenceState state = GetPresence();
  if (!state.deviceFound || !state.modelPresent) {
    if (IsHeldKind(task)) NoteMissedWrite(task);
    ++m_frontOutcome.missed;
    // The keyboard missed this write: the one that reaches it sends all keys.
    if (task == DeviceTask::WriteKeyAssignments) m_changedKey.store(-1);
    // Nothing will run for this task, so nothing else would end its wait
    // dialog: close it now.
    if (ShowsWaitDialog(task)) PostToUi([this] { CloseWaitDialog(); });
    FinishFront();
    return;
  }
  PostToUi([this] { EnableWindow(0); });
  RunTask(task);
  if (ShowsWaitDialog(task)) {
    PostToUi([this] { CloseWaitDialog(); });
    std::this_thread::sleep_for(kPauseAfterWrite);
  }
  PostToUi([this] { EnableWindow(1); });
  FinishFront();
}

void DeviceWorker::CarryWaiting(DeviceTask task) {
  const std::uint64_t carrier = ++m_carriers;
  const std::vector<DeviceRequest> carried = m_tasks.CarryWaiting(task, carrier, KeepsWritesInOrder);
  if (carried.empty()) return;
  // What they ask of the protocol (a new light mode) this write does.
  for (const DeviceRequest& request : carried) m_protocol.TakeRequest(request);
  m_carried[carrier].left = static_cast<int>(carried.size());
  m_frontCarrier = carrier;
}

void DeviceWorker::FinishCarried(std::uint64_t carrier) {
  m_tasks.MarkFrontStarted();
  const auto found = m_carried.find(carrier);
  m_frontOutcome = found != m_carried.end() ? found->second.outcome : TaskOutcome{};
  if (found != m_carried.end() && --found->second.left <= 0) m_carried.erase(found);
  FinishFront();
}

void DeviceWorker::RunTask(DeviceTask task) {
  switch (task) {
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

void DeviceWorker::RunWriteTask(DeviceTask task) {
  ProtocolInputs inputs = Inputs();
  const PendingWrites::Attempt attempt = m_pending.Begin(task);
  // After the mark, so that this write's end does not clear the note.
  if (task == DeviceTask::WriteLighting) KeepAwayLightOwed();
  WriteResult result;
  switch (task) {
    case DeviceTask::WriteKeyAssignments:
      if (const int key = m_changedKey.exchange(0); key > 0) {
        inputs.currentKey = key;
        m_protocol.State().SingleKeyPending = true;
      } else {
        m_protocol.State().SingleKeyPending = false;
      }
      result = m_protocol.WriteKeyAssignments(inputs, m_layout);
      break;
    case DeviceTask::WriteLighting: {
      // The keyboard may have missed the mode: it is selected again, and
      // its parameters follow in the same write.  A mode the computer
      // paints has no number of the keyboard's to select: its stream
      // starts again instead.
      const bool wholeLight = attempt.wholeLight || m_frontWholeLight;
      if (wholeLight && CurrentLightIsLive(inputs.lightMode)) {
        m_protocol.State().StreamStartPending = true;
      } else if (wholeLight) {
        m_protocol.State().LightModeSent = false;
      }
      result = m_protocol.WriteLighting(inputs, m_layout);
      result += DarkenStreamedFrame(inputs);
      break;
    }
    case DeviceTask::WriteKeyLights:
      result = m_protocol.WriteKeyLights(inputs, m_layout);
      break;
    case DeviceTask::ResetDevice:
      result = m_protocol.ResetDevice(inputs, m_layout, [this] { PostToUi([this] { ReloadFromStore(); }); });
      break;
    default:
      return;
  }
  m_frontOutcome.result += result;
  if (IsHeldKind(task)) EndWrite(attempt, result.failed == 0);
}

void DeviceWorker::ResendHeldChanges() {
  // After LoadDeviceData, which the detection has just queued.  A held
  // reset goes first: the writes held with it carry what was changed
  // after the defaults came back, and a later reset would undo them.
  for (const DeviceTask task : m_pending.TakeAll()) QueueTask(task);
}

void DeviceWorker::RunLoadDeviceData() {
  const int mask = m_featureMask.load();
  if (mask & kFeatureMacros) PostToUi([this] { m_ui.LoadMacros(); });
  if (mask & kFeatureKeys) {
    if (TraitsOfDeviceType(m_deviceType).ownsKeySlots) {
      std::vector<KeyAssignment> unassigned;
      m_protocol.SyncKeySlots(Inputs(), m_layout, unassigned);
      for (const KeyAssignment& assignment : unassigned) m_store.DbSaveKeyAssignment(assignment);
    }
    PostToUi([this] { LoadProfileList(); });
  }
  if (mask & kFeatureLighting) PostToUi([this] { m_ui.LoadLighting(); });
}

// With nothing queued and a music or screen mode current, the keyboard
// (over the cable) shows the live colours, and so does the light page's
// picture while it is shown.  The command protocol streams them; other
// families have no stream.
void DeviceWorker::RunLiveStep() {
  const int capabilities = m_liveCapabilities.load();
  if (!(capabilities & LightCapability::HostDriven) || !m_liveStep || !TraitsOfDeviceType(m_deviceType).streamsLiveColours) return;
  const PresenceState presence = GetPresence();
  if (!presence.deviceFound) return;
  m_liveStep->Run(capabilities, m_layout, m_protocol, Inputs(presence), m_liveFrame);
  // Nobody sees a hidden picture: no message wakes the UI thread for it.
  if (!m_liveFrame.empty() && m_livePreview.load()) m_liveColours->DeliverReusing(m_liveFrame);
}

bool DeviceWorker::RunDirectLight() {
  const bool present = GetPresence().deviceFound;
  for (DirectLight* light : m_directLights) {
    if (light->Active() && light->RunStep(m_layout, m_protocol, Inputs(), present)) {
      // Should this run end before the program gives the light back, the
      // next one sends the stored light.
      if (present) m_pending.LightCoveredByStream();
      return true;
    }
  }
  return false;
}

bool DeviceWorker::CurrentLightIsLive(int mode) const {
  LightSetting row;
  return m_store.DbGetLight(kLightProfile, mode, row) && (row.config_func & LightCapability::HostDriven) != 0;
}

ProtocolInputs DeviceWorker::Inputs() const { return Inputs(GetPresence()); }

ProtocolInputs DeviceWorker::Inputs(const PresenceState& presence) const {
  ProtocolInputs inputs;
  const int profile = m_currentProfile.load();
  inputs.profile = profile > 0 ? profile : 1;
  inputs.fnLayer = 0;
  inputs.deviceType = m_deviceType;
  const int mode = presence.connectionMode;
  inputs.connectionMode = mode < 0 ? 0 : mode;
  inputs.lightMode = m_currentLightMode.load();
  return inputs;
}
