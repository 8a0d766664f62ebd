#pragma once
// How long any test waits for what it checks before it calls it a failure.
// Generous, so that a machine loaded by other builds is slow but never wrong;
// a test on a quiet machine does not wait for it at all, because every wait
// ends the moment its condition holds.
inline constexpr int kWaitMs = 10000;

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

// How long a wait rests between two looks at its condition: short enough
// that the wait ends soon after the condition holds, long enough that a
// waiting test leaves the machine to the code it waits for.
inline constexpr std::chrono::milliseconds kPollPause{10};

// Looks at `condition` until it holds or `timeout` has passed, and says
// whether it held.  The condition is looked at once more when the time is
// up, so a condition that came true during the last pause still counts.
// For a condition that is costly to look at (one that starts a process),
// the caller passes a longer `pause`.  A wait that must also run a window's
// message loop pumps that loop instead (see MessagePump.h).
template <typename Condition>
bool PollUntil(Condition&& condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(kWaitMs),
               std::chrono::milliseconds pause = kPollPause) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
  }
}

#include "platform/WindowMessages.h"

// Two presses of one button close together in place and time make a double
// click.  Scripted single clicks at one spot therefore come no sooner after
// each other than a user's would: `Due` tells when the next press of
// `button` at (x, y) counts as a press of its own.
class PressSpacing {
 public:
  static PressSpacing& Get() {
    static PressSpacing spacing;
    return spacing;
  }
  bool Due(int button, int x, int y) const {
    if (button != m_button || std::abs(x - m_x) > platform::kDoubleClickDistance ||
        std::abs(y - m_y) > platform::kDoubleClickDistance) {
      return true;
    }
    // A little over the double-click time: the server stamps the presses
    // with a clock of its own.
    return std::chrono::steady_clock::now() - m_when > std::chrono::milliseconds(platform::kDoubleClickTimeMs + 50);
  }
  void Pressed(int button, int x, int y) {
    m_button = button;
    m_x = x;
    m_y = y;
    m_when = std::chrono::steady_clock::now();
  }

 private:
  int m_button = 0;
  int m_x = 0;
  int m_y = 0;
  std::chrono::steady_clock::time_point m_when;
};
