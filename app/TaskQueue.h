#pragma once
// The controller's queue of device tasks: the UI thread (and device
// presence) append at the back, the worker looks at the front, marks it
// started and removes it when the task is done, so a task stays visible as
// "running" while it runs.  Any thread.
#include <deque>
#include <mutex>
#include <optional>

#include "device/DeviceTask.h"

class TaskQueue {
 public:
  void Push(const DeviceRequest& request);
  std::optional<DeviceRequest> Front() const;
  // The worker calls this before the front task reads anything: from then
  // on the task no longer counts as waiting.
  void MarkFrontStarted();
  void PopFront();
  bool Empty() const;
  size_t Size() const;
  // Whether `task` is queued and has not started yet, so that it will read
  // what is stored now.  A task that has started may have read the store
  // already.
  bool IsWaiting(DeviceTask task) const;

 private:
  mutable std::mutex m_lock;
  std::deque<DeviceRequest> m_tasks;
  bool m_frontStarted = false;
};
