#pragma once
// What the keyboard has not yet received of the writes the worker owes it,
// and when to try again.  A write missed while the keyboard was away waits
// for the keyboard to come back; a write the keyboard refused while it
// stayed is tried again after 1 s, then 2 s, 4 s ... at most 30 s apart,
// and at once when the keyboard comes back.  What the store notes as not
// confirmed (PendingWriteRecord) from an earlier run that ended before its
// writes is owed too, from the start.
//
// Kinds are the DeviceTasks of the writes: key assignments (with their
// macros), lighting, per-key colours and the reset.  The store notes each
// under its task's code (TaskCode), so the numbers of DeviceTask stay as
// they are: a note an earlier run left must name the same write.
//
// Thread rules: the worker calls everything except AnyPending, which any
// thread may call (the home page and the tray tip show it).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "device/DeviceTask.h"

class SettingsStore;

class PendingWrites {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFirstRetry{1000};
  static constexpr std::chrono::milliseconds kLongestRetry{30000};

  // One write of a kind on its way.
  struct Attempt {
    DeviceTask task = DeviceTask::WriteKeyAssignments;
    std::int64_t mark = 0;
    // The light mode must be selected again before its parameters: the
    // keyboard may have missed the selection.
    bool wholeLight = false;
  };

  // The store the notes are kept in; null keeps none (tests of the
  // schedule alone).  Takes the notes an earlier run left as owed.
  void UseStore(SettingsStore* store);

  // The keyboard was away: `task` waits for it.
  void Missed(DeviceTask task);
  // About to write `task`: what the write must know.  For tests of the
  // catch-up, KESTREL_FAULT_EXIT_BEFORE_WRITE=1 ends the process here, as a
  // crash between the store's commit and the keyboard's write would.
  Attempt Begin(DeviceTask task);
  // The write ended; `sent` when the keyboard took every transfer.  True
  // the first time in this run that the keyboard refused a write, so that
  // the user is told once.
  bool End(const Attempt& attempt, bool sent, Clock::time_point now);

  // A program outside the window paints the keys: the keyboard shows its
  // colours instead of the stored light until a light write goes through.
  // The store notes the light as owed (once until such a write), so that a
  // run that ends before then leaves the next one to send it whole.  The
  // light is not owed in this run: the program gives it back when it ends.
  void LightCoveredByStream();

  // The keyboard is (back) there: every owed write, the reset first (the
  // writes owed with it carry what changed after the defaults came back).
  std::vector<DeviceTask> TakeAll();
  // The refused writes whose next try is due at `now`.
  std::vector<DeviceTask> TakeDue(Clock::time_point now);
  // Whether a refused write waits for its next try.
  bool RetryScheduled() const { return !m_retryAt.empty(); }
  // The wait before the next try of `task` (0 when none is scheduled).
  std::chrono::milliseconds RetryDelay(DeviceTask task) const;

  // Any thread: something owed has not reached the keyboard.
  bool AnyPending() const { return m_anyPending.load(); }

 private:
  void Update();

  SettingsStore* m_store = nullptr;
  std::set<DeviceTask> m_owed;
  // Refused writes: when to try again, and the wait that led there.
  std::map<DeviceTask, Clock::time_point> m_retryAt;
  std::map<DeviceTask, std::chrono::milliseconds> m_delay;
  // Written kinds taken off m_owed that are on their way now.
  std::set<DeviceTask> m_writing;
  bool m_lightOwedWhole = false;
  // The store notes the light as covered by a stream.
  bool m_streamNoted = false;
  bool m_refusalTold = false;
  std::atomic<bool> m_anyPending{false};
};
