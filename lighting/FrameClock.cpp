#include "lighting/FrameClock.h"

#include <thread>

void FrameClock::WaitNext() {
  const auto now = Clock::now();
  if (now > m_next + m_period) m_next = now;
  std::this_thread::sleep_until(m_next);
  m_next += m_period;
}
