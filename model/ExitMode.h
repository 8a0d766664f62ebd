#pragma once
// What closing the main window does, as the settings file's exit_mode
// holds it.  Plain values; any thread.
constexpr int kExitModeHide = 1;  // the window hides and the tray icon stays
constexpr int kExitModeExit = 2;  // the program ends
