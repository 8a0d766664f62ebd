#include "platform/XKeyTable.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include "platform/VirtualKeys.h"

namespace platform {
namespace {

struct KeysymEntry {
  std::uint32_t keysym;
  int virtual_key;
};

// The first entry of a virtual key is the keysym it maps back to.
constexpr KeysymEntry kKeysyms[] = {
    {XK_BackSpace, VirtualKey::Back},
    {XK_Tab, VirtualKey::Tab},
    {XK_ISO_Left_Tab, VirtualKey::Tab},
    {XK_Return, VirtualKey::Return},
    {XK_Pause, VirtualKey::Pause},
    {XK_Break, VirtualKey::Pause},
    {XK_Caps_Lock, VirtualKey::Capital},
    {XK_Escape, VirtualKey::Escape},
    {XK_space, VirtualKey::Space},
    {XK_Prior, VirtualKey::Prior},
    {XK_Next, VirtualKey::Next},
    {XK_End, VirtualKey::End},
    {XK_Home, VirtualKey::Home},
    {XK_Left, VirtualKey::Left},
    {XK_Up, VirtualKey::Up},
    {XK_Right, VirtualKey::Right},
    {XK_Down, VirtualKey::Down},
    {XK_Print, VirtualKey::Snapshot},
    {XK_Sys_Req, VirtualKey::Snapshot},
    {XK_Insert, VirtualKey::Insert},
    {XK_Delete, VirtualKey::Delete},
    {XK_Super_L, VirtualKey::LeftWindows},
    {XK_Super_R, VirtualKey::RightWindows},
    {XK_Menu, VirtualKey::Application},
    // Keypad with Num Lock off: the navigation keys, as the platform the
    // numbering comes from reports them.
    {XK_KP_Insert, VirtualKey::Insert},
    {XK_KP_End, VirtualKey::End},
    {XK_KP_Down, VirtualKey::Down},
    {XK_KP_Next, VirtualKey::Next},
    {XK_KP_Left, VirtualKey::Left},
    {XK_KP_Begin, VirtualKey::Clear},
    {XK_KP_Right, VirtualKey::Right},
    {XK_KP_Home, VirtualKey::Home},
    {XK_KP_Up, VirtualKey::Up},
    {XK_KP_Prior, VirtualKey::Prior},
    {XK_KP_Delete, VirtualKey::Delete},
    {XK_KP_Multiply, VirtualKey::Multiply},
    {XK_KP_Add, VirtualKey::Add},
    {XK_KP_Enter, VirtualKey::Separator},
    {XK_KP_Subtract, VirtualKey::Subtract},
    {XK_KP_Decimal, VirtualKey::Decimal},
    // The keypad's decimal key prints a comma on German-style layouts; it is
    // still the decimal key, not the separator (which stands for Enter).
    {XK_KP_Separator, VirtualKey::Decimal},
    {XK_KP_Divide, VirtualKey::Divide},
    {XK_Num_Lock, VirtualKey::NumLock},
    {XK_Scroll_Lock, VirtualKey::ScrollLock},
    {XK_Shift_L, VirtualKey::LeftShift},
    {XK_Shift_R, VirtualKey::RightShift},
    {XK_Control_L, VirtualKey::LeftControl},
    {XK_Control_R, VirtualKey::RightControl},
    {XK_Alt_L, VirtualKey::LeftMenu},
    {XK_Meta_L, VirtualKey::LeftMenu},
    {XK_Alt_R, VirtualKey::RightMenu},
    {XK_ISO_Level3_Shift, VirtualKey::RightMenu},
    {XK_Meta_R, VirtualKey::RightMenu},
    {XF86XK_Back, VirtualKey::BrowserBack},
    {XF86XK_Forward, VirtualKey::BrowserForward},
    {XF86XK_Refresh, VirtualKey::BrowserRefresh},
    {XF86XK_Stop, VirtualKey::BrowserStop},
    {XF86XK_Search, VirtualKey::BrowserSearch},
    {XF86XK_Favorites, VirtualKey::BrowserFavorites},
    {XF86XK_HomePage, VirtualKey::BrowserHome},
    {XF86XK_AudioMute, VirtualKey::VolumeMute},
    {XF86XK_AudioLowerVolume, VirtualKey::VolumeDown},
    {XF86XK_AudioRaiseVolume, VirtualKey::VolumeUp},
    {XF86XK_AudioNext, VirtualKey::MediaNextTrack},
    {XF86XK_AudioPrev, VirtualKey::MediaPrevTrack},
    {XF86XK_AudioStop, VirtualKey::MediaStop},
    {XF86XK_AudioPlay, VirtualKey::MediaPlayPause},
    {XF86XK_AudioPause, VirtualKey::MediaPlayPause},
    {XF86XK_Mail, VirtualKey::LaunchMail},
    {XF86XK_AudioMedia, VirtualKey::LaunchMediaSelect},
    {XF86XK_MyComputer, VirtualKey::LaunchApp1},
    {XF86XK_Calculator, VirtualKey::LaunchApp2},
    {XK_semicolon, VirtualKey::Oem1},
    {XK_equal, VirtualKey::OemPlus},
    {XK_comma, VirtualKey::OemComma},
    {XK_minus, VirtualKey::OemMinus},
    {XK_period, VirtualKey::OemPeriod},
    {XK_slash, VirtualKey::Oem2},
    {XK_grave, VirtualKey::Oem3},
    {XK_bracketleft, VirtualKey::Oem4},
    {XK_backslash, VirtualKey::Oem5},
    {XK_bracketright, VirtualKey::Oem6},
    {XK_apostrophe, VirtualKey::Oem7},
    // The extra key between left Shift and Z of ISO boards.
    {XK_less, VirtualKey::Oem102},
};

struct PositionEntry {
  int evdev_code;
  int virtual_key;
};

// Each physical key's virtual key on a US layout, by the kernel's key code.
// The first entry of a virtual key is the key it maps back to.
constexpr PositionEntry kPositions[] = {
    {KEY_ESC, VirtualKey::Escape},
    {KEY_1, VirtualKey::Digit1},
    {KEY_2, VirtualKey::Digit1 + 1},
    {KEY_3, VirtualKey::Digit1 + 2},
    {KEY_4, VirtualKey::Digit1 + 3},
    {KEY_5, VirtualKey::Digit1 + 4},
    {KEY_6, VirtualKey::Digit1 + 5},
    {KEY_7, VirtualKey::Digit1 + 6},
    {KEY_8, VirtualKey::Digit1 + 7},
    {KEY_9, VirtualKey::Digit1 + 8},
    {KEY_0, VirtualKey::Digit0},
    {KEY_MINUS, VirtualKey::OemMinus},
    {KEY_EQUAL, VirtualKey::OemPlus},
    {KEY_BACKSPACE, VirtualKey::Back},
    {KEY_TAB, VirtualKey::Tab},
    {KEY_Q, 'Q'},
    {KEY_W, 'W'},
    {KEY_E, 'E'},
    {KEY_R, 'R'},
    {KEY_T, 'T'},
    {KEY_Y, 'Y'},
    {KEY_U, 'U'},
    {KEY_I, 'I'},
    {KEY_O, 'O'},
    {KEY_P, 'P'},
    {KEY_LEFTBRACE, VirtualKey::Oem4},
    {KEY_RIGHTBRACE, VirtualKey::Oem6},
    {KEY_ENTER, VirtualKey::Return},
    {KEY_LEFTCTRL, VirtualKey::LeftControl},
    {KEY_A, 'A'},
    {KEY_S, 'S'},
    {KEY_D, 'D'},
    {KEY_F, 'F'},
    {KEY_G, 'G'},
    {KEY_H, 'H'},
    {KEY_J, 'J'},
    {KEY_K, 'K'},
    {KEY_L, 'L'},
    {KEY_SEMICOLON, VirtualKey::Oem1},
    {KEY_APOSTROPHE, VirtualKey::Oem7},
    {KEY_GRAVE, VirtualKey::Oem3},
    {KEY_LEFTSHIFT, VirtualKey::LeftShift},
    // Also the key left of Enter on ISO boards (the non-US hash usage): the
    // kernel gives both usages this one code.
    {KEY_BACKSLASH, VirtualKey::Oem5},
    {KEY_Z, 'Z'},
    {KEY_X, 'X'},
    {KEY_C, 'C'},
    {KEY_V, 'V'},
    {KEY_B, 'B'},
    {KEY_N, 'N'},
    {KEY_M, 'M'},
    {KEY_COMMA, VirtualKey::OemComma},
    {KEY_DOT, VirtualKey::OemPeriod},
    {KEY_SLASH, VirtualKey::Oem2},
    {KEY_RIGHTSHIFT, VirtualKey::RightShift},
    {KEY_KPASTERISK, VirtualKey::Multiply},
    {KEY_LEFTALT, VirtualKey::LeftMenu},
    {KEY_SPACE, VirtualKey::Space},
    {KEY_CAPSLOCK, VirtualKey::Capital},
    {KEY_F1, VirtualKey::F1},
    {KEY_F2, VirtualKey::F1 + 1},
    {KEY_F3, VirtualKey::F1 + 2},
    {KEY_F4, VirtualKey::F1 + 3},
    {KEY_F5, VirtualKey::F1 + 4},
    {KEY_F6, VirtualKey::F1 + 5},
    {KEY_F7, VirtualKey::F1 + 6},
    {KEY_F8, VirtualKey::F1 + 7},
    {KEY_F9, VirtualKey::F1 + 8},
    {KEY_F10, VirtualKey::F1 + 9},
    {KEY_NUMLOCK, VirtualKey::NumLock},
    {KEY_SCROLLLOCK, VirtualKey::ScrollLock},
    {KEY_KP7, VirtualKey::Numpad7},
    {KEY_KP8, VirtualKey::Numpad8},
    {KEY_KP9, VirtualKey::Numpad9},
    {KEY_KPMINUS, VirtualKey::Subtract},
    {KEY_KP4, VirtualKey::Numpad4},
    {KEY_KP5, VirtualKey::Numpad5},
    {KEY_KP6, VirtualKey::Numpad6},
    {KEY_KPPLUS, VirtualKey::Add},
    {KEY_KP1, VirtualKey::Numpad1},
    {KEY_KP2, VirtualKey::Numpad2},
    {KEY_KP3, VirtualKey::Numpad3},
    {KEY_KP0, VirtualKey::Numpad0},
    {KEY_KPDOT, VirtualKey::Decimal},
    {KEY_102ND, VirtualKey::Oem102},
    {KEY_F11, VirtualKey::F1 + 10},
    {KEY_F12, VirtualKey::F12},
    {KEY_KPENTER, VirtualKey::Separator},
    {KEY_RIGHTCTRL, VirtualKey::RightControl},
    {KEY_KPSLASH, VirtualKey::Divide},
    {KEY_SYSRQ, VirtualKey::Snapshot},
    {KEY_RIGHTALT, VirtualKey::RightMenu},
    {KEY_HOME, VirtualKey::Home},
    {KEY_UP, VirtualKey::Up},
    {KEY_PAGEUP, VirtualKey::Prior},
    {KEY_LEFT, VirtualKey::Left},
    {KEY_RIGHT, VirtualKey::Right},
    {KEY_END, VirtualKey::End},
    {KEY_DOWN, VirtualKey::Down},
    {KEY_PAGEDOWN, VirtualKey::Next},
    {KEY_INSERT, VirtualKey::Insert},
    {KEY_DELETE, VirtualKey::Delete},
    {KEY_MUTE, VirtualKey::VolumeMute},
    {KEY_VOLUMEDOWN, VirtualKey::VolumeDown},
    {KEY_VOLUMEUP, VirtualKey::VolumeUp},
    {KEY_PAUSE, VirtualKey::Pause},
    // The keypad's second decimal key (the comma of Brazilian keypads).
    {KEY_KPCOMMA, VirtualKey::Decimal},
    {KEY_LEFTMETA, VirtualKey::LeftWindows},
    {KEY_RIGHTMETA, VirtualKey::RightWindows},
    {KEY_COMPOSE, VirtualKey::Application},
    // The international keys whose usages pass through as 136-139.
    {KEY_KATAKANAHIRAGANA, VirtualKey::International1},
    {KEY_YEN, VirtualKey::International1 + 1},
    {KEY_HENKAN, VirtualKey::International1 + 2},
    {KEY_MUHENKAN, VirtualKey::International4},
    {KEY_CALC, VirtualKey::LaunchApp2},
    {KEY_MAIL, VirtualKey::LaunchMail},
    {KEY_BOOKMARKS, VirtualKey::BrowserFavorites},
    {KEY_COMPUTER, VirtualKey::LaunchApp1},
    {KEY_BACK, VirtualKey::BrowserBack},
    {KEY_FORWARD, VirtualKey::BrowserForward},
    {KEY_NEXTSONG, VirtualKey::MediaNextTrack},
    {KEY_PLAYPAUSE, VirtualKey::MediaPlayPause},
    {KEY_PREVIOUSSONG, VirtualKey::MediaPrevTrack},
    {KEY_STOPCD, VirtualKey::MediaStop},
    {KEY_HOMEPAGE, VirtualKey::BrowserHome},
    {KEY_REFRESH, VirtualKey::BrowserRefresh},
    {KEY_STOP, VirtualKey::BrowserStop},
    {KEY_SEARCH, VirtualKey::BrowserSearch},
    {KEY_MEDIA, VirtualKey::LaunchMediaSelect},
    {KEY_F13, VirtualKey::F13},
    {KEY_F14, VirtualKey::F13 + 1},
    {KEY_F15, VirtualKey::F13 + 2},
    {KEY_F16, VirtualKey::F13 + 3},
    {KEY_F17, VirtualKey::F13 + 4},
    {KEY_F18, VirtualKey::F13 + 5},
    {KEY_F19, VirtualKey::F13 + 6},
    {KEY_F20, VirtualKey::F13 + 7},
    {KEY_F21, VirtualKey::F13 + 8},
    {KEY_F22, VirtualKey::F13 + 9},
    {KEY_F23, VirtualKey::F13 + 10},
    {KEY_F24, VirtualKey::F24},
};

constexpr unsigned kEvdevOffset = 8;

bool IsKeypadDigitKeysym(KeySym keysym) {
  return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal || keysym == XK_KP_Separator;
}

}  // namespace

int VirtualKeyFromKeysym(std::uint32_t keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return VirtualKey::LetterA + static_cast<int>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return VirtualKey::LetterA + static_cast<int>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return VirtualKey::Digit0 + static_cast<int>(keysym - XK_0);
  if (keysym >= XK_F1 && keysym <= XK_F24) return VirtualKey::F1 + static_cast<int>(keysym - XK_F1);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VirtualKey::Numpad0 + static_cast<int>(keysym - XK_KP_0);
  for (const auto& entry : kKeysyms) {
    if (entry.keysym == keysym) return entry.virtual_key;
  }
  return 0;
}

std::uint32_t KeysymFromVirtualKey(int virtualKey) {
  if (virtualKey >= VirtualKey::LetterA && virtualKey <= VirtualKey::LetterZ) {
    return XK_a + static_cast<std::uint32_t>(virtualKey - VirtualKey::LetterA);
  }
  if (virtualKey >= VirtualKey::Digit0 && virtualKey <= VirtualKey::Digit9) {
    return XK_0 + static_cast<std::uint32_t>(virtualKey - VirtualKey::Digit0);
  }
  if (virtualKey >= VirtualKey::F1 && virtualKey <= VirtualKey::F24) {
    return XK_F1 + static_cast<std::uint32_t>(virtualKey - VirtualKey::F1);
  }
  if (virtualKey >= VirtualKey::Numpad0 && virtualKey <= VirtualKey::Numpad9) {
    return XK_KP_0 + static_cast<std::uint32_t>(virtualKey - VirtualKey::Numpad0);
  }
  for (const auto& entry : kKeysyms) {
    if (entry.virtual_key == virtualKey) return entry.keysym;
  }
  return 0;
}

int VirtualKeyFromKeycode(_XDisplay* display, unsigned keycode, bool numLock) {
  if (display == nullptr || keycode < 8 || keycode > 255) return 0;
  const auto code = static_cast<KeyCode>(keycode);
  if (numLock) {
    // With Num Lock on, the keypad keys produce their second level.
    const KeySym shifted = XkbKeycodeToKeysym(display, code, 0, 1);
    if (IsKeypadDigitKeysym(shifted)) return VirtualKeyFromKeysym(static_cast<std::uint32_t>(shifted));
  }
  const int printed = VirtualKeyFromKeysym(static_cast<std::uint32_t>(XkbKeycodeToKeysym(display, code, 0, 0)));
  return printed != 0 ? printed : VirtualKeyFromKeyPosition(keycode);
}

unsigned KeycodeFromVirtualKey(_XDisplay* display, int virtualKey) {
  if (display == nullptr) return 0;
  const std::uint32_t keysym = KeysymFromVirtualKey(virtualKey);
  const unsigned printed = keysym != 0 ? XKeysymToKeycode(display, keysym) : 0;
  return printed != 0 ? printed : KeycodeFromKeyPosition(virtualKey);
}

int VirtualKeyFromKeyPosition(unsigned keycode) {
  if (keycode < kEvdevOffset || keycode > 255) return 0;
  const int evdev = static_cast<int>(keycode - kEvdevOffset);
  for (const auto& entry : kPositions) {
    if (entry.evdev_code == evdev) return entry.virtual_key;
  }
  return 0;
}

unsigned KeycodeFromKeyPosition(int virtualKey) {
  if (virtualKey == 0) return 0;
  for (const auto& entry : kPositions) {
    if (entry.virtual_key == virtualKey) return static_cast<unsigned>(entry.evdev_code) + kEvdevOffset;
  }
  return 0;
}

}  // namespace platform
