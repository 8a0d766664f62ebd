#pragma once
// Where device presence queues work for the main controller's worker.
// QueueTask may be called from any thread (device notifications arrive on
// the user-interface thread, detection runs on the worker).
#include "device/DeviceTask.h"

class TaskSink {
 public:
  virtual ~TaskSink() = default;
  virtual void QueueTask(const DeviceRequest& request) = 0;
};
