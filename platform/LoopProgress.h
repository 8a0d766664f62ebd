#pragma once
// How far the UI loop has come with what it was given.  Whoever waits for
// the program to take input or to show a change (scripted input, tests,
// screenshots) asks here instead of guessing a time.  UI thread.
#include <cstdint>

#include "platform/WindowMessages.h"

namespace platform {

// How many pointer and key events (moves, crossings, presses, releases) the
// loop has read for the program's own windows.  Made-up input travels
// through the server and comes back as such events; whoever made it watches
// this count to know the program has taken it.
uint64_t InputEventsRead();
// Of those, the key presses and releases (the server's repeats of a held
// key included).
uint64_t KeyEventsRead();
// Whether the keyboard's events go to `window` or one of its child windows
// now, as the server says: typed keys land there.
bool HasKeyboardFocus(WindowHandle window);
// Whether the server has put `window` on the screen (its map event was
// read).  A window's first picture is painted before it is mapped, so a
// painted picture does not yet mean the window can be seen or typed into.
bool IsOnScreen(WindowHandle window);
// Whether a shown window of the program has a part waiting to be repainted.
bool RepaintPending();
// A round trip to the window server: once it returns, the server has handled
// every request sent before, and the events they caused (made-up input's
// included) wait in the program's queue for the loop to read.
void SyncWithServer();

}  // namespace platform
