// Who waits for which queued tasks (the bus's callers that want to know
// whether their change reached the keyboard), and what they hear.
#include "app/DeviceWorker.h"

#include <algorithm>
#include <utility>

namespace {

// How many finished tasks are remembered: far more than one change queues.
constexpr std::size_t kRememberedTasks = 256;

}  // namespace

std::uint64_t DeviceWorker::QueuedCount() const {
  std::scoped_lock lock(m_ticketLock);
  return m_queuedCount;
}

void DeviceWorker::WhenTasksRun(std::uint64_t after, std::uint64_t upTo,
                                std::function<void(const TaskOutcome&)> done) {
  TaskOutcome outcome;
  {
    std::scoped_lock lock(m_ticketLock);
    // The tasks of the run that have finished already, from memory.
    const std::uint64_t oldest = m_finishedCount - m_finished.size() + 1;
    for (std::uint64_t ticket = std::max(after + 1, oldest); ticket <= std::min(upTo, m_finishedCount); ++ticket) {
      const TaskOutcome& finished = m_finished[ticket - oldest];
      outcome.result += finished.result;
      outcome.missed += finished.missed;
    }
    if (upTo > m_finishedCount) {
      TaskWaiter waiter;
      waiter.after = after;
      waiter.upTo = upTo;
      waiter.outcome = outcome;
      waiter.done = std::move(done);
      m_waiters.push_back(std::move(waiter));
      return;
    }
  }
  done(outcome);
}

void DeviceWorker::FinishFront() {
  // The writes this one carried end with what became of it.
  if (m_frontCarrier != 0) m_carried[std::exchange(m_frontCarrier, 0)].outcome = m_frontOutcome;
  m_tasks.PopFront();
  std::vector<TaskWaiter> ready;
  {
    std::scoped_lock lock(m_ticketLock);
    const std::uint64_t ticket = ++m_finishedCount;
    m_finished.push_back(m_frontOutcome);
    if (m_finished.size() > kRememberedTasks) m_finished.pop_front();
    for (auto waiter = m_waiters.begin(); waiter != m_waiters.end();) {
      if (ticket > waiter->after && ticket <= waiter->upTo) {
        waiter->outcome.result += m_frontOutcome.result;
        waiter->outcome.missed += m_frontOutcome.missed;
      }
      if (ticket >= waiter->upTo) {
        ready.push_back(std::move(*waiter));
        waiter = m_waiters.erase(waiter);
      } else {
        ++waiter;
      }
    }
  }
  m_frontOutcome = {};
  // Told outside the lock: a waiter may queue more work.
  for (TaskWaiter& waiter : ready) waiter.done(waiter.outcome);
}

void DeviceWorker::DropWaiters() {
  std::vector<TaskWaiter> left;
  {
    std::scoped_lock lock(m_ticketLock);
    left.swap(m_waiters);
  }
  for (TaskWaiter& waiter : left) {
    waiter.outcome.finished = false;
    waiter.done(waiter.outcome);
  }
}
