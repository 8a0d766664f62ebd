#pragma once
// The table between the window system's key identifiers (X keysyms and
// keycodes) and the program's virtual-key codes (platform/VirtualKeys.h).
// Implemented in platform/linux/ui; the keycode functions use the XKB map of
// the given display and belong to the thread that owns it.
#include <cstdint>

struct _XDisplay;

namespace platform {

// Virtual key of an X keysym; 0 when the program has none for it.  Letters
// of either case give the letter's key; the keypad keysyms with Num Lock off
// (KP_Home ...) give the navigation keys, with Num Lock on (KP_7 ...) the
// keypad digits; keypad Enter gives the separator key (108), which the
// program uses for keypad Enter, and both keypad decimal keysyms
// (KP_Decimal, and KP_Separator of the German-style keypads) give the
// decimal key (110).
int VirtualKeyFromKeysym(std::uint32_t keysym);

// The keysym a virtual key stands for (the unshifted one: 'a' for 65); 0
// when the table has none.
std::uint32_t KeysymFromVirtualKey(int virtualKey);

// Virtual key of an X keycode for the toolkit's key messages: the key the
// display's current layout (first group) prints on it, so that Ctrl+A is
// the key labelled A on any layout; `numLock` chooses the keypad's digit
// keysyms.  A key whose symbol has no virtual key (a dead key, an umlaut,
// the digit row of AZERTY) falls back to its position,
// VirtualKeyFromKeyPosition.  0 for a keycode that is neither.
int VirtualKeyFromKeycode(_XDisplay* display, unsigned keycode, bool numLock);

// The X keycode that produces the virtual key's keysym under the current
// layout, else the keycode at the key's position; 0 when neither exists.
unsigned KeycodeFromVirtualKey(_XDisplay* display, int virtualKey);

// Key positions.  The keyboard replays HID usages, which name physical keys,
// so whatever is turned into something the keyboard will replay (a recorded
// macro key, a combination key) must be numbered by position, not by the
// symbol the layout prints: the virtual key a physical key has on a US
// layout, whatever layout is active.  The same physical key always gives the
// same virtual key, so a macro recorded under a German or French layout
// plays back the keys that were pressed.  Names shown to the user still come
// from the current layout (KeyNameSource).
//
// X keycodes are the kernel's evdev key codes plus 8, as every X server of
// the evdev keycode set numbers them (Xorg with libinput or evdev, Xvfb,
// Xwayland).  These two need no display and may be called on any thread.

// The US-layout virtual key of the physical key at X keycode `keycode`
// (through its evdev code): 38 (evdev KEY_A) is 65 on every layout; keypad
// Enter is 108, the keypad's decimal key (either of its evdev codes) 110;
// the keypad digits are their Num Lock-on keys (96-105).  0 for keycodes
// outside 8-255 and for keys without a virtual key.
int VirtualKeyFromKeyPosition(unsigned keycode);

// The X keycode of the physical key that has `virtualKey` on a US layout;
// 0 when no key has it (the side-less modifiers 16-18, Fn, mouse buttons).
unsigned KeycodeFromKeyPosition(int virtualKey);

}  // namespace platform
