#pragma once
// The controller's queue of DeviceTask codes: the UI thread (and device
// presence) append at the back, the worker looks at the front and removes
// it when the task is done, so a task stays visible as "running" while it
// runs.  Any thread.
#include <deque>
#include <mutex>
#include <optional>

class TaskQueue {
 public:
  void Push(int task);
  std::optional<int> Front() const;
  void PopFront();
  bool Empty() const;
  size_t Size() const;

 private:
  mutable std::mutex m_lock;
  std::deque<int> m_tasks;
};
