#include "app/TaskQueue.h"

void TaskQueue::Push(int task) {
  std::scoped_lock lock(m_lock);
  m_tasks.push_back(task);
}

std::optional<int> TaskQueue::Front() const {
  std::scoped_lock lock(m_lock);
  if (m_tasks.empty()) return std::nullopt;
  return m_tasks.front();
}

void TaskQueue::PopFront() {
  std::scoped_lock lock(m_lock);
  if (!m_tasks.empty()) m_tasks.pop_front();
}

bool TaskQueue::Empty() const {
  std::scoped_lock lock(m_lock);
  return m_tasks.empty();
}

size_t TaskQueue::Size() const {
  std::scoped_lock lock(m_lock);
  return m_tasks.size();
}
