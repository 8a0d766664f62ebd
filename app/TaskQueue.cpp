#include "app/TaskQueue.h"

#include <algorithm>

void TaskQueue::Push(const DeviceRequest& request) {
  std::scoped_lock lock(m_lock);
  m_tasks.push_back(request);
}

std::optional<DeviceRequest> TaskQueue::Front() const {
  std::scoped_lock lock(m_lock);
  if (m_tasks.empty()) return std::nullopt;
  return m_tasks.front();
}

void TaskQueue::MarkFrontStarted() {
  std::scoped_lock lock(m_lock);
  m_frontStarted = !m_tasks.empty();
}

void TaskQueue::PopFront() {
  std::scoped_lock lock(m_lock);
  if (!m_tasks.empty()) m_tasks.pop_front();
  m_frontStarted = false;
}

bool TaskQueue::IsWaiting(DeviceTask task) const {
  std::scoped_lock lock(m_lock);
  const auto first = m_tasks.begin() + (m_frontStarted ? 1 : 0);
  return std::any_of(first, m_tasks.end(), [task](const DeviceRequest& queued) { return queued.task == task; });
}

bool TaskQueue::Empty() const {
  std::scoped_lock lock(m_lock);
  return m_tasks.empty();
}

size_t TaskQueue::Size() const {
  std::scoped_lock lock(m_lock);
  return m_tasks.size();
}
