#pragma once
// Periodic timers whose ticks run on the UI thread.  Each timer keeps time
// on a clock thread of its own; on each period the clock posts one message
// (kMsgPlumeTick, wParam = the timer id) to the tick target, and the
// target's loop hands it back to DeliverTick, which calls OnMTimer.  While a
// posted tick waits to be delivered no further tick is posted, so a loop
// that is busy gets one tick when it is free again, never a backlog; a
// target that is gone drops the message, and a timer killed before its
// tick is delivered gets none.
// Thread-safety: UI thread only.  The clock threads touch nothing but their
// own timer's state and the target's PostMessage.  A class deriving from
// PlumeTimer that is itself the target (or owns it) must call KillTimer()
// in its own destructor, before the target goes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

// The posted tick of a PlumeTimer: wParam = the timer id.
constexpr uint32_t kMsgPlumeTick = platform::WM_USER + 0x2F0;

class PlumeTimer {
 public:
  PlumeTimer();
  virtual ~PlumeTimer();
  PlumeTimer(const PlumeTimer&) = delete;
  PlumeTimer& operator=(const PlumeTimer&) = delete;

  // Where the ticks of timers started from now on are posted (it must
  // outlive them).  Without a target, SetTimer starts nothing.
  void SetTickTarget(platform::MessageTarget* target) { m_target = target; }
  platform::MessageTarget* GetTickTarget() const { return m_target; }

  // Starts a timer; returns its id (never 0), or 0 for a zero period or
  // when there is no tick target.
  unsigned SetTimer(unsigned periodMs, const std::wstring& name = L"", int value = 0);
  // Each returns the number of timers still running.  Safe from OnMTimer.
  size_t KillTimer(unsigned id);
  size_t KillTimer(const std::wstring& name);
  size_t KillTimer();

  // The target's loop calls this for each kMsgPlumeTick it receives: runs
  // the tick (OnMTimer) of a timer that still runs; ignores any other id.
  void DeliverTick(unsigned id);

  std::wstring GetTimerName(unsigned id) const;
  bool GetTimerIsRun(unsigned id) const;
  bool GetTimerIsRun(const std::wstring& name) const;
  bool IsAppTimer(unsigned id) const;

  // The object that owns the timer id, or null.
  static PlumeTimer* GetMiraTimer(unsigned id);

  // The timer's ticks, on the UI thread.
  virtual void OnMTimer(unsigned id) { (void)id; }
  virtual void OnMTimer(unsigned id, const std::wstring& name) {
    (void)id;
    (void)name;
  }

  struct Ticker;

 private:
  void Stop(const std::shared_ptr<Ticker>& ticker);

  platform::MessageTarget* m_target = nullptr;
  std::map<unsigned, std::shared_ptr<Ticker>> m_timers;
};
