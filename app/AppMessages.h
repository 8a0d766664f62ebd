#pragma once
// The window messages the main window handles beyond the toolkit's own.
// The two that may also arrive from outside through the instance channel
// are model/OutsideMessages.h's.
#include <cstdint>

namespace AppMessage {

constexpr uint32_t KeyHookEvent = 1654;      // from the macro recorder
constexpr uint32_t TrayCallback = 1690;      // from the tray icon
constexpr uint32_t KeyMenuCommand = 1825;    // custom key page context menu
constexpr uint32_t KeyMenuCommand2 = 1826;
constexpr uint32_t MacroMenuCommand = 1827;  // macro list context menu
constexpr uint32_t ApplyLanguage = 2022;     // re-text everything in the current language

// Our own.
// The worker left new live-light colours for the light page's picture.
constexpr uint32_t LiveColours = 1951;
// The tray menu's choice (lParam: the item, TrayMenuItem).
constexpr uint32_t TrayMenuCommand = 1953;
// The firmware tool's download failed: the settings page says why.
constexpr uint32_t DownloadFailed = 1954;
// The keyboard refused a write for the first time in this run.
constexpr uint32_t WritesRefused = 1955;
// The profile list's menu (lParam: the item, ProfileMenuItem).
constexpr uint32_t ProfileMenuCommand = 1956;
// The screen light's cast was refused, ended or cannot be had (wParam:
// ScreenLightState).
constexpr uint32_t ScreenLightEnded = 1961;

// The tray menu's items.
namespace TrayMenuItem {
constexpr unsigned CloseBehaviour = 200;
constexpr unsigned Exit = 100;
}  // namespace TrayMenuItem

}  // namespace AppMessage
