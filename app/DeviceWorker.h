#pragma once
// The one thread that talks to the keyboard: it runs the queued tasks one at
// a time (detection, loads, writes, the firmware tool's download), keeps the
// writes the keyboard has not received (held writes) until it is back, and
// with nothing queued streams the live colours of a music or screen mode.
//
// Threads: RunStep and everything it calls run on the worker thread; the
// operations marked "any thread" may be called from anywhere; the rest
// belong to the UI thread.  The worker never touches a control: what it
// changes on screen goes through its UiSide, and every call to it is
// posted with PostToUi, in the order the effects must appear.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "app/CThreadBasic.h"
#include "app/DirectLight.h"
#include "app/FaultHookTransport.h"
#include "app/PendingWrites.h"
#include "app/TaskQueue.h"
#include "device/DeviceIndicator.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/DevicePresence.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "lighting/AwayLightSource.h"
#include "device/TaskSink.h"
#include "model/KeyboardLayout.h"
#include "store/StoreProtocolSource.h"

class FirmwareUpdate;
class LiveColourMailbox;
class LiveLightStep;
class SettingsStore;

class DeviceWorker : public CThreadBasic, public TaskSink {
 public:
  // Feature mask bits: which pages the keyboard offers.
  static constexpr int kFeatureKeys = 0x01;
  static constexpr int kFeatureMacros = 0x02;
  static constexpr int kFeatureLighting = 0x04;

  // What the worker's results change on the UI thread.  PostToUi is called
  // from any thread; the others only run on the UI thread, from posted work.
  class UiSide {
   public:
    virtual ~UiSide() = default;
    virtual void PostToUi(std::function<void()> work) = 0;
    // A detection ended with `state`.
    virtual void DetectionFollowUp(const PresenceState& state) = 0;
    virtual void CloseWaitDialog() = 0;
    // Input is refused while a task talks to the keyboard.
    virtual void EnableInput(bool enable) = 0;
    // The keyboard's defaults came back (a reset): show what the store holds.
    virtual void ReloadFromStore() = 0;
    // A load from the keyboard: each page it offers shows the store.
    virtual void LoadMacros() = 0;
    virtual void LoadProfileList() = 0;
    virtual void LoadLighting() = 0;
    // Whether anything is owed to the keyboard changed (AnyPending).
    virtual void ShowPendingState() = 0;
    // The first write of this run that the keyboard refused.
    virtual void ReportWriteRefusal() = 0;
  };

  // `layout` and `firmware` outlive the worker; `indicator` hears of each
  // detection's findings on the worker thread.
  DeviceWorker(UiSide& ui, SettingsStore& store, const KeyboardLayout& layout, FirmwareUpdate& firmware,
               DeviceIndicator& indicator);
  ~DeviceWorker() override;

  // Any thread.
  void QueueTask(const DeviceRequest& request) override;

  // What became of a run of queued tasks: the transfers of their writes,
  // and how many found no keyboard to write to.  `finished` is false when
  // the worker stopped before it ran them all.
  struct TaskOutcome {
    WriteResult result;
    int missed = 0;
    bool finished = true;
  };
  // Any thread: how many tasks have been queued so far; the tasks a piece
  // of work queues are those between the count before and after it.
  std::uint64_t QueuedCount() const;
  // Any thread: `done` hears what became of the tasks queued after count
  // `after` up to count `upTo` once the worker has run them all: on the
  // worker thread, or at once when they have run already.
  void WhenTasksRun(std::uint64_t after, std::uint64_t upTo, std::function<void(const TaskOutcome&)> done);
  bool IsTaskQueueEmpty() const { return m_tasks.Empty(); }
  bool IsTaskWaiting(DeviceTask task) const { return m_tasks.IsWaiting(task); }
  PresenceState GetPresence() const;
  int FeatureMask() const { return m_featureMask.load(); }
  void SetFeatureMask(int mask) { m_featureMask = mask; }
  int CurrentProfile() const { return m_currentProfile.load(); }
  void SetCurrentProfile(int profile) { m_currentProfile = profile; }
  // The light mode whose row the light writes send (the light page's current one).
  void SetCurrentLightMode(int mode) { m_currentLightMode.store(mode); }
  int CurrentLightMode() const { return m_currentLightMode.load(); }
  // One key's assignment was stored: the next key-assignment write may send
  // that key alone (protocols that can).  Two different keys before the
  // write, or a write the keyboard missed, make it send the whole profile.
  void MarkKeyChanged(int keyCode);

  // UI thread, before Start: the keyboard's type as its description says.
  void SetDeviceType(int deviceType) { m_deviceType = deviceType; }
  int DeviceType() const { return m_deviceType; }
  // UI thread, from the configuration: one USB identity the keyboard may have.
  void AddDeviceEntry(const DeviceEntry& entry);
  // Null once the notifications have stopped.
  DevicePresence* Presence() { return m_presence.get(); }
  // Stops the device notifications (the window that hears them is going).
  void StopNotifications() { m_presence.reset(); }
  // The protocol the worker writes with; the colour scheme list sends its
  // choice through it from the UI thread (the device link keeps that
  // transfer apart from the worker's).
  ReportProtocol& Protocol() { return m_protocol; }
  ProtocolInputs Inputs() const;
  // The same from presence already read (the live step reads it once a
  // frame).
  ProtocolInputs Inputs(const PresenceState& presence) const;

  // UI thread, whenever the store is opened (before the worker starts for
  // the first open): the store keeps notes of what is owed; with
  // `fromEarlierRun` what an earlier run left unconfirmed is owed now.
  void AttachPendingWrites(SettingsStore& store, bool fromEarlierRun);
  // Any thread: whether a change has not reached the keyboard yet.
  bool AnyPending() const { return m_pending.AnyPending(); }

  // The live light.  `step` and `colours` outlive the worker's run (it is
  // stopped before they go).
  void SetLiveSources(LiveLightStep* step, LiveColourMailbox* colours) {
    m_liveStep = step;
    m_liveColours = colours;
  }
  // UI thread, before Start: a program that may paint the keys itself
  // (it outlives the worker's run).
  void AddDirectLight(DirectLight* light) { m_directLights.push_back(light); }
  // Whether the light page's picture shows the live colours.
  void SetLivePreview(bool shown) { m_livePreview = shown; }
  bool LivePreviewShown() const { return m_livePreview.load(); }
  // The capabilities of the mode to run live (0: none); `run` says whether
  // its sources should run.  A sleeping worker starts streaming at once.
  void SetLiveCapabilities(int capabilities, bool run);
  bool LiveLightRunning() const;

  // The session's light (DeviceWorkerSession.cpp).  Any thread.  Lays
  // `light` over the stored light (none: the stored light comes back) and
  // queues the write that shows it, through the same queue as every other
  // light write; `written`, when given, runs on the worker once that write
  // has run or found no keyboard.  While a light is laid over, the live
  // and direct lights pause.
  void ShowSessionLight(const std::optional<AwayLight>& light, std::function<void()> written = {});
  // Any thread: the keyboard may have lost what it held (the computer
  // woke up): every stored part is sent once more, whole, with `light`
  // laid over the stored light (none: the stored light).
  void ResendStoredState(const std::optional<AwayLight>& light);

 protected:

  void RunStep() override;
  // Worker thread: queued tasks, or a shown music or screen mode whose idle
  // steps stream the live colours.
  bool HasWork() override;

 private:
  void RunTask(DeviceTask task);
  // The started front write carries the waiting writes of its kind.
  void CarryWaiting(DeviceTask task);
  // The front task was carried by write `carrier`, which has ended: it
  // ends with that write's outcome.
  void FinishCarried(std::uint64_t carrier);
  // Worker thread, before each light write: while the away light shows,
  // the store notes the light as owed, so a crash leaves the next start to
  // send the stored light.
  void KeepAwayLightOwed();
  // Worker thread, after a light write: while an Off or Dim light is laid
  // over a stream (music, screen colours, a program's colours), the last
  // streamed frame goes once more, darkened, since the keys keep it.
  WriteResult DarkenStreamedFrame(const ProtocolInputs& inputs);

  void RunWriteTask(DeviceTask task);
  // The front task is done: off the queue, and its outcome told to those
  // who wait for it (DeviceWorkerDelivery.cpp).
  void FinishFront();
  // At the end of the worker: those still waiting hear that it stopped.
  void DropWaiters();
  void RunLoadDeviceData();
  void ResendHeldChanges();
  void RunLiveStep();
  // An active direct light's step; false when none had anything to do.
  bool RunDirectLight();
  // Whether light mode `mode` is one the computer paints (music, screen).
  bool CurrentLightIsLive(int mode) const;
  // What is owed to the keyboard (DeviceWorkerPending.cpp): the keyboard
  // missed `task`, or a write of it ended.
  void NoteMissedWrite(DeviceTask task);
  void EndWrite(const PendingWrites::Attempt& attempt, bool sent);
  // Runs the refused writes whose next try is due; false when none was.
  // RetryWaiting: one waits while the keyboard is there.
  bool RunDueRetries();
  bool RetryWaiting() const;
  // The UI side, as the task code names it; each is called from posted work.
  void PostToUi(std::function<void()> work) { m_ui.PostToUi(std::move(work)); }
  void DetectionFollowUp(const PresenceState& state) { m_ui.DetectionFollowUp(state); }
  void CloseWaitDialog() { m_ui.CloseWaitDialog(); }
  void EnableWindow(int enable) { m_ui.EnableInput(enable != 0); }
  void ReloadFromStore() { m_ui.ReloadFromStore(); }
  void LoadProfileList() { m_ui.LoadProfileList(); }

  UiSide& m_ui;
  SettingsStore& m_store;
  const KeyboardLayout& m_layout;
  FirmwareUpdate* m_firmwareUpdate;
  int m_deviceType = 0;

  DeviceLink m_link;
  DeviceLinkTransport m_linkTransport{m_link};
  FaultHookTransport m_transport{m_linkTransport};
  SleepingPacer m_pacer;
  StoreProtocolSource m_protocolSource;
  AwayLightSource m_awaySource{m_protocolSource};
  ReportProtocol m_protocol;
  std::unique_ptr<DevicePresence> m_presence;

  TaskQueue m_tasks;
  // The tickets of the queued and the finished tasks and who waits for
  // which, under m_ticketLock; the outcome of the front task so far is the
  // worker's alone.
  struct TaskWaiter {
    std::uint64_t after = 0;
    std::uint64_t upTo = 0;
    TaskOutcome outcome;
    std::function<void(const TaskOutcome&)> done;
  };
  mutable std::mutex m_ticketLock;
  std::uint64_t m_queuedCount = 0;
  std::uint64_t m_finishedCount = 0;
  std::vector<TaskWaiter> m_waiters;
  // The outcomes of the last finished tasks, the newest last, so that a
  // caller who asks after its tasks have run still hears of them.
  std::deque<TaskOutcome> m_finished;
  TaskOutcome m_frontOutcome;
  // Worker thread: the writes that carried waiting ones, by number, with
  // their outcome once they ended and how many carried ones have not yet
  // reached the front; the number of the front write when it carries any.
  struct CarriedWrites {
    TaskOutcome outcome;
    int left = 0;
  };
  std::uint64_t m_carriers = 0;
  std::map<std::uint64_t, CarriedWrites> m_carried;
  std::uint64_t m_frontCarrier = 0;
  // The front task's request asked for the whole light (worker only).
  bool m_frontWholeLight = false;
  std::atomic<int> m_featureMask{0x7F};
  std::atomic<int> m_currentProfile{0};
  // Write tasks (6, 7, 8) and resets (10) the keyboard has not received
  // yet: dropped while it was absent, sent with transfers it did not take,
  // or noted by the store as not confirmed when the last run ended.
  PendingWrites m_pending;

  std::vector<DirectLight*> m_directLights;
  LiveLightStep* m_liveStep = nullptr;
  LiveColourMailbox* m_liveColours = nullptr;
  // Worker thread: the live colours being made; its storage goes round
  // through the mailbox, so a frame costs no allocation.
  std::vector<KeyColour> m_liveFrame;
  std::vector<KeyColour> m_awayFrame;
  // The capabilities of the mode the worker runs live (0: none) and
  // whether its frames go to the light page's picture.
  std::atomic<int> m_liveCapabilities{0};
  std::atomic<bool> m_livePreview{false};
  std::atomic<int> m_currentLightMode{0};
  // The key whose change the next key-assignment write sends alone; 0 none,
  // -1 the whole profile.  Set by the UI thread, taken by the worker.
  std::atomic<int> m_changedKey{0};
};
