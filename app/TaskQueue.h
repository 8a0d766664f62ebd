#pragma once
// The controller's queue of device tasks: the UI thread (and device
// presence) append at the back, the worker looks at the front, marks it
// started and removes it when the task is done, so a task stays visible as
// "running" while it runs.  A write that starts carries the waiting writes
// of its kind (it reads what they would read): those stay in the queue, in
// their order, marked with the write that carried them, and end without a
// write of their own when they reach the front.  Any thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "device/DeviceTask.h"

class TaskQueue {
 public:
  struct Entry {
    DeviceRequest request;
    // The write that carried this one (CarryWaiting); 0 when none did.
    std::uint64_t carrier = 0;
  };

  void Push(const DeviceRequest& request);
  std::optional<Entry> Front() const;
  // The worker calls this before the front task reads anything: from then
  // on the task no longer counts as waiting.
  void MarkFrontStarted();
  // The worker, as the started front task begins to read the store: every
  // waiting task of `task` behind it, up to the first task for which
  // `keepsOrder` is true, is carried by `carrier` (not 0).  Returns their
  // requests, oldest first.
  std::vector<DeviceRequest> CarryWaiting(DeviceTask task, std::uint64_t carrier,
                                          const std::function<bool(DeviceTask)>& keepsOrder);
  void PopFront();
  bool Empty() const;
  size_t Size() const;
  // Whether `task` is queued and has not started yet, so that it will read
  // what is stored now.  A task that has started may have read the store
  // already, and so may the write that carried a waiting one.
  bool IsWaiting(DeviceTask task) const;

 private:
  mutable std::mutex m_lock;
  std::deque<Entry> m_tasks;
  bool m_frontStarted = false;
};
