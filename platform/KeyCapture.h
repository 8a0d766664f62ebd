#pragma once
// The keys of the whole display as the user presses and releases them, for
// recording macros.  Each key arrives at the target as a posted message
// (number chosen by the caller) with wParam WM_KEYDOWN or WM_KEYUP and
// lParam PackCapturedKey(virtual key, scan code, the capture's Serial());
// the serial tells a capture's keys from those of an earlier one still
// queued when it ended.  The virtual key is the
// key's position (VirtualKeyFromKeyPosition), so a macro recorded under any
// layout plays back the keys that were pressed, and the keypad's keys are
// keypad keys whatever Num Lock says.
//
// In the exclusive mode the keyboard is grabbed, so that keys reach no other
// program while recording.  The grab lives exactly as long as the capture
// object: destroying it releases the grab, and since the grab belongs to a
// display connection of its own that no started program inherits, the X
// server releases it too when the process ends in any way.  When the grab
// is taken away (the grab window is hidden or destroyed, or the input focus
// moves to another window) the target gets wParam kKeyCaptureLost once.
//
// Under a Wayland session (XWayland) keys arrive only while one of the
// program's windows has the focus.
//
// Create and destroy on the UI thread; the capture itself runs on a thread
// of its own, which only posts to the target.
#include <cstdint>
#include <memory>

#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

namespace platform {

enum class KeyCaptureMode {
  Exclusive,  // grabs the keyboard: recording
  Shared,     // keys still reach the focused window: the key field's capture
};

// wParam of the message that says the grab was taken away (lParam carries
// the serial only).
constexpr uintptr_t kKeyCaptureLost = 0;

static_assert(sizeof(intptr_t) >= 8, "a captured key's lParam carries 48 bits");

constexpr intptr_t PackCapturedKey(int virtualKey, int scanCode, uint32_t serial) {
  return static_cast<intptr_t>((static_cast<uint64_t>(virtualKey) & 0xFFFFu) |
                               ((static_cast<uint64_t>(scanCode) & 0xFFFFu) << 16) |
                               ((static_cast<uint64_t>(serial) & 0xFFFFu) << 32));
}
constexpr int CapturedVirtualKey(intptr_t lParam) { return static_cast<int>(lParam & 0xFFFF); }
constexpr int CapturedScanCode(intptr_t lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }
constexpr uint32_t CapturedSerial(intptr_t lParam) { return static_cast<uint32_t>((lParam >> 32) & 0xFFFF); }

class KeyCapture {
 public:
  virtual ~KeyCapture() = default;
  // Whether the keyboard is grabbed now: false in the shared mode, when
  // another program held a grab at the start, or after kKeyCaptureLost.
  virtual bool IsExclusive() const = 0;
  // The number every message of this capture carries (CapturedSerial);
  // consecutive captures have different ones.
  virtual uint32_t Serial() const = 0;
};

// Starts capturing on the program's display.  `grabWindow` (one of the
// program's windows, 0 for the root window) is where the grab is held; it
// must be shown.  nullptr when the display has no XInput 2.
std::unique_ptr<KeyCapture> StartKeyCapture(MessageTarget& target, uint32_t message, KeyCaptureMode mode,
                                            WindowHandle grabWindow);

}  // namespace platform
