#pragma once
// A fixed-rate schedule: each tick starts one period after the one before,
// however long the work in between took, so that work of up to one period
// still runs at the full rate (a sleep after each step would add the
// step's own time to every period).  When the work falls behind by more
// than a period, the schedule starts afresh from now instead of rushing.
//
// Thread rules: one thread.
#include <chrono>

class FrameClock {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameClock(Clock::duration period) : m_period(period), m_next(Clock::now() + period) {}

  // Sleeps until the next tick.
  void WaitNext();
  Clock::duration Period() const { return m_period; }

 private:
  Clock::duration m_period;
  Clock::time_point m_next;
};
