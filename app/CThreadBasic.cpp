#include "app/CThreadBasic.h"

CThreadBasic::~CThreadBasic() { Stop(); }

int CThreadBasic::Start(int periodMs, bool loop) {
  if (m_running.load() || m_thread.joinable()) return 0;
  m_periodMs = periodMs > 0 ? periodMs : kDefaultPeriodMs;
  m_loop = loop;
  m_startTick = std::chrono::steady_clock::now();
  m_running = true;
  m_thread = std::thread([this] { ThreadProc(); });
  return 1;
}

void CThreadBasic::Stop() {
  {
    std::scoped_lock lock(m_wakeLock);
    m_running = false;
  }
  m_wake.notify_all();
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CThreadBasic::Wake() {
  {
    std::scoped_lock lock(m_wakeLock);
    m_woken = true;
  }
  m_wake.notify_all();
}

void CThreadBasic::ThreadProc() {
  if (!m_loop) {
    RunStep();
    m_running = false;
    return;
  }
  const auto period = std::chrono::milliseconds(m_periodMs);
  auto next = m_startTick;
  while (m_running.load()) {
    if (!HasWork()) {
      std::unique_lock lock(m_wakeLock);
      m_wake.wait(lock, [this] { return m_woken || !m_running.load(); });
      m_woken = false;
      next = std::chrono::steady_clock::now();
      continue;
    }
    RunStep();
    next += period;
    const auto now = std::chrono::steady_clock::now();
    // After a long step the schedule starts again from now rather than
    // running a burst of steps to catch up.
    if (next < now) next = now;
    std::unique_lock lock(m_wakeLock);
    // Work that comes between two ticks (a frame a program sent, a task)
    // does not wait for the next tick: the step runs at once, and the
    // schedule goes on from then.  A wake during a step is kept, so that
    // work which came while the step ran is not left for a whole period.
    if (m_wake.wait_until(lock, next, [this] { return m_woken || !m_running.load(); }) && m_woken) {
      m_woken = false;
      next = std::chrono::steady_clock::now();
    }
  }
}
