#include "app/TaskQueue.h"

#include <algorithm>

void TaskQueue::Push(const DeviceRequest& request) {
  std::scoped_lock lock(m_lock);
  m_tasks.push_back(Entry{request, 0});
}

std::optional<TaskQueue::Entry> TaskQueue::Front() const {
  std::scoped_lock lock(m_lock);
  if (m_tasks.empty()) return std::nullopt;
  return m_tasks.front();
}

void TaskQueue::MarkFrontStarted() {
  std::scoped_lock lock(m_lock);
  m_frontStarted = !m_tasks.empty();
}

std::vector<DeviceRequest> TaskQueue::CarryWaiting(DeviceTask task, std::uint64_t carrier,
                                                   const std::function<bool(DeviceTask)>& keepsOrder) {
  std::vector<DeviceRequest> carried;
  std::scoped_lock lock(m_lock);
  if (m_tasks.empty()) return carried;
  for (auto entry = m_tasks.begin() + 1; entry != m_tasks.end(); ++entry) {
    if (keepsOrder(entry->request.task)) break;
    if (entry->request.task != task || entry->carrier != 0) continue;
    entry->carrier = carrier;
    carried.push_back(entry->request);
  }
  return carried;
}

void TaskQueue::PopFront() {
  std::scoped_lock lock(m_lock);
  if (!m_tasks.empty()) m_tasks.pop_front();
  m_frontStarted = false;
}

bool TaskQueue::IsWaiting(DeviceTask task) const {
  std::scoped_lock lock(m_lock);
  const auto first = m_tasks.begin() + (m_frontStarted ? 1 : 0);
  return std::any_of(first, m_tasks.end(),
                     [task](const Entry& queued) { return queued.request.task == task && queued.carrier == 0; });
}

bool TaskQueue::Empty() const {
  std::scoped_lock lock(m_lock);
  return m_tasks.empty();
}

size_t TaskQueue::Size() const {
  std::scoped_lock lock(m_lock);
  return m_tasks.size();
}
