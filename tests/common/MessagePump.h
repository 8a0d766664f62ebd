#pragma once
// What the window tests share: pumping the UI loop until something happens,
// input that waits until the program has taken it, and a fixture that skips
// without an X display.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Deadline.h"
#include "platform/LoopProgress.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"

// Pumps until the condition holds or the time is up; true when it held.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    platform::PumpMessages(10);
  }
  return true;
}

// Pumps for a fixed while whatever happens.  Only for showing that something
// does NOT happen (no message box, no second write): a wait for something
// that should happen is a PumpUntil on it.
inline void PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) platform::PumpMessages(5);
}

// Pumps until a look at the queue finds nothing ready and no shown window
// waits for a repaint: what was posted, read or invalidated before the call
// has been handled and is on the screen.
inline bool PumpUntilIdle() {
  return PumpUntil([] { return !platform::PumpMessages(0) && !platform::RepaintPending(); });
}

// Pumps until the server has handled every request made so far and the
// loop has handled and painted what came of them: a window moved, focused,
// changed or invalidated by the calls before is so, and on the screen.
inline bool PumpUntilSettled() {
  platform::SyncWithServer();
  return PumpUntilIdle();
}

// Made-up input, each piece pumped until one of the program's windows has
// read and handled it: the press then comes after the move and the release
// after the press as separate events, as from a user's hand.  False when
// the input never reached a window of the program.
inline bool SendAndWait(const std::function<bool()>& send) {
  const uint64_t before = platform::InputEventsRead();
  if (!send()) return false;
  // After the round trip every event the input caused is queued, so the
  // loop reads them all at once: none is left over to be taken for the
  // next piece's.
  platform::SyncWithServer();
  const bool read = PumpUntil([&] { return platform::InputEventsRead() > before; });
  while (platform::PumpMessages(0)) {
  }
  return read;
}
inline bool MovePointer(int x, int y) {
  // A move to where the pointer already is makes no event, and a window
  // made under a resting pointer has seen no move yet: a hand comes from a
  // pixel beside.
  const platform::Point now = platform::GetCursorPos();
  if (now.x == x && now.y == y && !SendAndWait([&] { return platform::SynthesizeMouseMove(x + 1, y); })) return false;
  return SendAndWait([&] { return platform::SynthesizeMouseMove(x, y); });
}
inline bool PressButton(int button, bool down) {
  if (down) {
    const platform::Point at = platform::GetCursorPos();
    PumpUntil([&] { return PressSpacing::Get().Due(button, at.x, at.y); });
    PressSpacing::Get().Pressed(button, at.x, at.y);
  }
  return SendAndWait([&] { return platform::SynthesizeButton(button, down); });
}
inline bool ClickScreenAt(int x, int y, int button = 1) {
  return MovePointer(x, y) && PressButton(button, true) && PressButton(button, false);
}
inline bool PressKey(int virtualKey, bool down) {
  return SendAndWait([&] { return platform::SynthesizeKey(virtualKey, down); });
}
inline bool TypeKey(int virtualKey) { return PressKey(virtualKey, true) && PressKey(virtualKey, false); }
// A key stroke that a keyboard grab takes past the loop (the macro
// recorder reads keys on a connection of its own): down and up each taken
// by the server before the next; the test then waits for what the key does.
inline bool TypeGrabbedKey(int virtualKey) {
  const bool down = platform::SynthesizeKey(virtualKey, true);
  platform::SyncWithServer();
  const bool up = platform::SynthesizeKey(virtualKey, false);
  platform::SyncWithServer();
  return down && up;
}

// Tests on a real X server; skipped with a message when there is none.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::OpenDisplay()) {
      GTEST_SKIP() << "no X display (DISPLAY is not set): window tests run under Xvfb (make test)";
    }
  }
};
