#pragma once
// The program's worker thread as the keyboard core's writer: the core
// queues its tasks on it and asks it about the keyboard.  UI thread, as
// the core.
#include "app/DeviceWorker.h"
#include "app/service/DeviceQueue.h"

class WorkerQueue final : public DeviceQueue {
 public:
  explicit WorkerQueue(DeviceWorker& worker) : m_worker(worker) {}
  void QueueTask(const DeviceRequest& request) override { m_worker.QueueTask(request); }
  bool IsTaskWaiting(DeviceTask task) const override { return m_worker.IsTaskWaiting(task); }
  PresenceState Presence() override { return m_worker.GetPresence(); }
  int DeviceType() const override { return m_worker.DeviceType(); }
  void NameLightMode(int mode) override { m_worker.SetCurrentLightMode(mode); }
  void NameProfile(int profile) override { m_worker.SetCurrentProfile(profile); }
  void MarkKeyChanged(int keyCode) override { m_worker.MarkKeyChanged(keyCode); }

 private:
  DeviceWorker& m_worker;
};
