#pragma once
// A window laid out for one size refuses the sizes a window manager grants
// it anyway.  Its size hints (least = largest) keep resizing and maximising
// out of most window managers' offer, but openbox lets every normal window
// go full screen whatever its hints say (only the window's type decides),
// and a pager or a key binding may ask for any state.  The window then asks
// the window manager to take the state back, so it keeps the size its
// picture was drawn for.  UI thread (the window system's event loop).
#include <X11/Xlib.h>

// Reads the window's _NET_WM_STATE and asks the window manager to remove
// full screen and both maximised states from it, when it holds any.
void RefuseSizeStates(Display* display, ::Window window);
