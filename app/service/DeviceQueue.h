#pragma once
// The keyboard's one writer as the keyboard core sees it: the program's
// worker thread in the window, the tool's own queue in kestrelctl.  The
// core stores a change first and then queues what the keyboard must hear.
// Called on the thread that owns the core.
#include <vector>

#include "device/DeviceStatus.h"
#include "device/DeviceTask.h"
#include "lighting/LightingHost.h"

class DeviceQueue {
 public:
  virtual ~DeviceQueue() = default;
  virtual void QueueTask(const DeviceRequest& request) = 0;
  virtual bool IsTaskWaiting(DeviceTask task) const = 0;
  // Whether and how the keyboard is connected now.
  virtual PresenceState Presence() = 0;
  // The device type of the keyboard served (the detected one, once found).
  virtual int DeviceType() const = 0;
  // The mode whose stored row the writer's light writes send; named before
  // the write is queued, since the writer may take it at once.
  virtual void NameLightMode(int mode) = 0;
  // The profile the keyboard is to hold from now on; named before its
  // keys' write is queued.
  virtual void NameProfile(int /*profile*/) {}
  // One key of the current profile changed: keyboards that take one key at
  // a time get only this one with the next key write.
  virtual void MarkKeyChanged(int /*keyCode*/) {}
};

// What the window shows of the light while it shows it: the keyboard
// picture whose colours the per-key light stores, and the wait dialog of a
// long write.  UI thread.
class LightView {
 public:
  virtual ~LightView() = default;
  virtual void ShowWaitDialog() = 0;
  virtual std::vector<KeyColour> PictureColours() const = 0;
  virtual void SetPictureColours(const std::vector<KeyColour>& colours) = 0;
};
