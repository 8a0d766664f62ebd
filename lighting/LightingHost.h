#pragma once
// What the lighting model needs from the program around it: the task queue,
// the wait dialog and the keyboard picture's colours.  The main window
// implements it on the UI thread; the command-line tool and tests have their
// own.
#include <vector>

#include "device/DeviceTask.h"
#include "model/KeyColour.h"

class LightingHost {
 public:
  virtual ~LightingHost() = default;
  virtual void QueueTask(const DeviceRequest& request) = 0;
  // Whether a light write is queued that has not started: it will send
  // what is stored now, so another one is not needed.
  virtual bool IsLightWriteWaiting() const = 0;
  virtual void ShowWaitDialog() = 0;
  // Every key of the keyboard picture with its current colour.
  virtual std::vector<KeyColour> PictureColours() const = 0;
  virtual void SetPictureColours(const std::vector<KeyColour>& colours) = 0;
};
