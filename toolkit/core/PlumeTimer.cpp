#include "toolkit/core/PlumeTimer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The state a clock thread shares with the UI thread: the stop request
// (under the mutex) and whether a posted tick still waits for delivery.
struct PlumeTimer::Ticker {
  unsigned id = 0;
  std::wstring name;
  int value = 0;
  std::chrono::milliseconds period{1};
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::atomic<bool> pending{false};
  std::thread clock;
};

namespace {

unsigned g_nextId = 1;

// Every live timer id and its owner, for GetMiraTimer.
std::map<unsigned, PlumeTimer*>& Owners() {
  static std::map<unsigned, PlumeTimer*> owners;
  return owners;
}

void RunClock(PlumeTimer::Ticker& ticker, platform::MessageTarget* target) {
  auto next = std::chrono::steady_clock::now() + ticker.period;
  for (;;) {
    {
      std::unique_lock lock(ticker.mutex);
      if (ticker.wake.wait_until(lock, next, [&] { return ticker.stop; })) return;
    }
    // One tick in flight at most: the loop clears the flag when it takes it.
    if (!ticker.pending.exchange(true)) target->PostMessage(kMsgPlumeTick, ticker.id, 0);
    next += ticker.period;
    const auto now = std::chrono::steady_clock::now();
    // A late tick does not make up for the lost ones in a burst.
    if (next < now) next = now;
  }
}

}  // namespace

PlumeTimer::PlumeTimer() = default;

PlumeTimer::~PlumeTimer() { KillTimer(); }

unsigned PlumeTimer::SetTimer(unsigned periodMs, const std::wstring& name, int value) {
  if (periodMs == 0 || !m_target) return 0;
  auto ticker = std::make_shared<Ticker>();
  ticker->id = g_nextId++;
  if (g_nextId == 0) g_nextId = 1;
  ticker->name = name;
  ticker->value = value;
  ticker->period = std::chrono::milliseconds(periodMs);
  Owners()[ticker->id] = this;
  m_timers[ticker->id] = ticker;
  ticker->clock = std::thread(RunClock, std::ref(*ticker), m_target);
  return ticker->id;
}

void PlumeTimer::Stop(const std::shared_ptr<Ticker>& ticker) {
  Owners().erase(ticker->id);
  {
    std::scoped_lock lock(ticker->mutex);
    ticker->stop = true;
  }
  ticker->wake.notify_all();
  // The clock never waits for the UI thread, so this join is short.
  if (ticker->clock.joinable()) ticker->clock.join();
}

size_t PlumeTimer::KillTimer(unsigned id) {
  auto found = m_timers.find(id);
  if (found == m_timers.end()) return m_timers.size();
  std::shared_ptr<Ticker> ticker = found->second;
  m_timers.erase(found);
  Stop(ticker);
  return m_timers.size();
}

size_t PlumeTimer::KillTimer(const std::wstring& name) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->second->name != name) {
      ++it;
      continue;
    }
    std::shared_ptr<Ticker> ticker = it->second;
    it = m_timers.erase(it);
    Stop(ticker);
  }
  return m_timers.size();
}

size_t PlumeTimer::KillTimer() {
  while (!m_timers.empty()) KillTimer(m_timers.begin()->first);
  return 0;
}

void PlumeTimer::DeliverTick(unsigned id) {
  auto found = m_timers.find(id);
  if (found == m_timers.end()) return;
  // Cleared before the tick runs: a tick that takes longer than the period
  // lets the next one be posted, still only one at a time.
  found->second->pending = false;
  const std::wstring name = found->second->name;
  OnMTimer(id);
  if (IsAppTimer(id)) OnMTimer(id, name);
}

std::wstring PlumeTimer::GetTimerName(unsigned id) const {
  auto found = m_timers.find(id);
  return found == m_timers.end() ? std::wstring() : found->second->name;
}

bool PlumeTimer::GetTimerIsRun(unsigned id) const { return m_timers.count(id) != 0; }

bool PlumeTimer::GetTimerIsRun(const std::wstring& name) const {
  for (const auto& [id, ticker] : m_timers) {
    if (ticker->name == name) return true;
  }
  return false;
}

bool PlumeTimer::IsAppTimer(unsigned id) const { return GetTimerIsRun(id); }

PlumeTimer* PlumeTimer::GetMiraTimer(unsigned id) {
  auto found = Owners().find(id);
  return found == Owners().end() ? nullptr : found->second;
}
