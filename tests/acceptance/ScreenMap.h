#pragma once
// Where a user finds things in the main window (client coordinates of the
// 1280 x 720 window) and the colours that tell what is shown.  These follow
// the page layouts in app/ and app/pages/; a journey that clicks beside its
// target fails on what the keyboard or the screen shows, not here.
#include <cstdint>

struct ClientPoint {
  int x = 0;
  int y = 0;
};

struct ClientBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

namespace screen_map {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

// The tab strip down the left edge.
constexpr ClientPoint kHomeTab{41, 100};
constexpr ClientPoint kKeysTab{41, 185};
constexpr ClientPoint kMacrosTab{41, 265};
constexpr ClientPoint kLightTab{41, 345};
constexpr ClientPoint kSettingsTab{41, 425};
// The tab strip's icons; empty background while no keyboard is there.
constexpr ClientBox kTabIcons{20, 70, 62, 430};

// The key page's buttons over the profile list.
constexpr ClientPoint kImportProfile{230, 75};
constexpr ClientPoint kExportProfile{265, 75};
// The key page's keyboard picture (keys from the layout's place, 360,88)
// and its function list (from 340,450, entries from the catalogue).
constexpr ClientPoint kKeyA{483, 284};
constexpr ClientPoint kFunctionF7{696, 502};

// The key page's profile list: rows of 32 pixels from y = 100.
constexpr ClientPoint ProfileRow(int row) { return {200, 116 + 32 * row}; }
constexpr ClientBox ProfileRowText(int row) { return {125, 108 + 32 * row, 200, 125 + 32 * row}; }

// The home page: the connection status text and the device indicator's lamp.
constexpr ClientBox kStatusText{500, 288, 800, 312};
constexpr ClientPoint kIndicatorLamp{468, 337};

// The light page's mode list: rows of 30 pixels from y = 100, in the order
// of the keyboard's catalogue.
constexpr ClientPoint ModeRow(int row) { return {170, 115 + 30 * row}; }
constexpr int kStaticRow = 0;
constexpr int kBreathingRow = 1;
constexpr int kCustomRow = 13;
constexpr int kMusicRow = 14;
// The keyboard picture: the middle of Esc, and a point of its outline.
constexpr ClientPoint kEscKey{374, 113};
constexpr ClientPoint kEscOutline{352, 100};
// The picture of the whole keyboard.
constexpr ClientBox kKeyboardPicture{340, 88, 1200, 392};

// The macro page.
constexpr ClientPoint kNewMacro{405, 169};
constexpr ClientPoint kImportMacro{525, 214};
constexpr ClientPoint kExportMacro{645, 214};
constexpr ClientPoint kNoDelays{360, 396};
constexpr ClientPoint kPlayTimesField{540, 310};
constexpr ClientPoint kRecordButton{1050, 679};  // Start and Stop share the place
constexpr ClientBox kRecordingIndicator{910, 120, 1110, 150};  // the red "Recording" while it records
constexpr ClientPoint MacroRow(int row) { return {200, 96 + 32 * row}; }
// The event list: rows of 41 pixels from y = 180.
constexpr ClientBox EventRowText(int row) { return {752, 188 + 41 * row, 1218, 212 + 41 * row}; }

// The settings page.
constexpr ClientPoint kRestoreDefaults{200, 379};
// A yes/no message box (its own 380 x 200 window): the Yes button.
constexpr ClientPoint kMessageBoxYes{120, 175};

// The caption's close button.
constexpr ClientPoint kCloseButton{1245, 35};
constexpr ClientPoint kMinimiseButton{1195, 35};
// The close question (its own 360 x 200 window): the two choices and the
// confirm button.
constexpr ClientPoint kHideChoice{60, 75};
constexpr ClientPoint kExitChoice{60, 109};
constexpr ClientPoint kConfirmClose{180, 165};

// Colours (0x00RRGGBB).
constexpr uint32_t kSelectedRow = 0x10A8FD;
constexpr uint32_t kIndicatorOn = 0x3DDC84;

}  // namespace screen_map
