#pragma once
// What the keyboard has not yet received of the writes the worker owes it,
// and when to try again.  A write missed while the keyboard was away waits
// for the keyboard to come back; a write the keyboard refused while it
// stayed is tried again after 1 s, then 2 s, 4 s ... at most 30 s apart,
// and at once when the keyboard comes back.  What the store notes as not
// confirmed (PendingWriteRecord) from an earlier run that ended before its
// writes is owed too, from the start.
//
// Kinds are the DeviceTask codes of the writes: key assignments (with
// their macros), lighting, per-key colours and the reset.
//
// Thread rules: the worker calls everything except AnyPending, which any
// thread may call (the home page and the tray tip show it).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class SettingsStore;

class PendingWrites {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFirstRetry{1000};
  static constexpr std::chrono::milliseconds kLongestRetry{30000};

  // One write of a kind on its way.
  struct Attempt {
    int task = 0;
    std::int64_t mark = 0;
    // The light mode must be selected again before its parameters: the
    // keyboard may have missed the selection.
    bool wholeLight = false;
  };

  // The store the notes are kept in; null keeps none (tests of the
  // schedule alone).  Takes the notes an earlier run left as owed.
  void UseStore(SettingsStore* store);

  // The keyboard was away: `task` waits for it.
  void Missed(int task);
  // About to write `task`: what the write must know.  For tests of the
  // catch-up, KESTREL_FAULT_EXIT_BEFORE_WRITE=1 ends the process here, as a
  // crash between the store's commit and the keyboard's write would.
  Attempt Begin(int task);
  // The write ended; `sent` when the keyboard took every transfer.  True
  // the first time in this run that the keyboard refused a write, so that
  // the user is told once.
  bool End(const Attempt& attempt, bool sent, Clock::time_point now);

  // The keyboard is (back) there: every owed write, the reset first (the
  // writes owed with it carry what changed after the defaults came back).
  std::vector<int> TakeAll();
  // The refused writes whose next try is due at `now`.
  std::vector<int> TakeDue(Clock::time_point now);
  // Whether a refused write waits for its next try.
  bool RetryScheduled() const { return !m_retryAt.empty(); }
  // The wait before the next try of `task` (0 when none is scheduled).
  std::chrono::milliseconds RetryDelay(int task) const;

  // Any thread: something owed has not reached the keyboard.
  bool AnyPending() const { return m_anyPending.load(); }

 private:
  void Update();

  SettingsStore* m_store = nullptr;
  std::set<int> m_owed;
  // Refused writes: when to try again, and the wait that led there.
  std::map<int, Clock::time_point> m_retryAt;
  std::map<int, std::chrono::milliseconds> m_delay;
  // Written kinds taken off m_owed that are on their way now.
  std::set<int> m_writing;
  bool m_lightOwedWhole = false;
  bool m_refusalTold = false;
  std::atomic<bool> m_anyPending{false};
};
