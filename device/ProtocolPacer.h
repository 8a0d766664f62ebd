#pragma once
// The fixed pauses between reports are part of the protocol: the keyboard
// drops reports that arrive faster.  The protocol asks its pacer for every
// pause, so tests can record the pauses instead of sleeping.
#include <atomic>
#include <chrono>

// When the last transfer to the keyboard ended.  The worker and the UI
// thread (which may send a colour scheme) both mark it.
class LastTransferTime {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  void Mark() { m_ticks.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
  TimePoint Get() const { return TimePoint(TimePoint::duration(m_ticks.load(std::memory_order_relaxed))); }

 private:
  std::atomic<TimePoint::rep> m_ticks{TimePoint::min().time_since_epoch().count()};
};

class ProtocolPacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~ProtocolPacer() = default;
  virtual void Pause(int milliseconds) = 0;
  // A pause that only has to keep `milliseconds` between the report sent at
  // `lastReport` and the next one: time that has passed since counts.  A
  // recording pacer sees it as the full pause the protocol asks for.
  virtual void PauseAfter(TimePoint lastReport, int milliseconds) {
    (void)lastReport;
    Pause(milliseconds);
  }
};

// Sleeps for real; what the worker uses.
class SleepingPacer final : public ProtocolPacer {
 public:
  void Pause(int milliseconds) override;
  void PauseAfter(TimePoint lastReport, int milliseconds) override;
};
