#pragma once
// How long any test waits for what it checks before it calls it a failure.
// Generous, so that a machine loaded by other builds is slow but never wrong;
// a test on a quiet machine does not wait for it at all, because every wait
// ends the moment its condition holds.
inline constexpr int kWaitMs = 10000;

#include <chrono>
#include <cstdlib>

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
