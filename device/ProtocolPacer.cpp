#include "device/ProtocolPacer.h"

#include <chrono>
#include <thread>

void SleepingPacer::Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SleepingPacer::PauseAfter(TimePoint lastReport, int milliseconds) {
  // Returns at once when the keyboard has been quiet long enough, which
  // saves a wake-up: the first stream chunk of a frame follows the worker's
  // wait for its tick.
  if (milliseconds > 0) std::this_thread::sleep_until(lastReport + std::chrono::milliseconds(milliseconds));
}
