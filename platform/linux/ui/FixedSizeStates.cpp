#include "platform/linux/ui/FixedSizeStates.h"

#include <X11/Xatom.h>

#include <vector>

namespace {

std::vector<Atom> NetWmState(Display* display, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> states;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      states.assign(atoms, atoms + count);
    }
  }
  if (data) XFree(data);
  return states;
}

// EWMH's request to remove up to two states of `window`.
void AskToRemove(Display* display, ::Window window, Atom first, Atom second) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
  e.xclient.data.l[1] = static_cast<long>(first);
  e.xclient.data.l[2] = static_cast<long>(second);
  e.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

void RefuseSizeStates(Display* display, ::Window window) {
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom tall = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom wide = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  bool hasFullScreen = false, hasTall = false, hasWide = false;
  for (const Atom state : NetWmState(display, window)) {
    hasFullScreen = hasFullScreen || state == fullScreen;
    hasTall = hasTall || state == tall;
    hasWide = hasWide || state == wide;
  }
  if (hasFullScreen) AskToRemove(display, window, fullScreen, 0);
  if (hasTall || hasWide) AskToRemove(display, window, hasTall ? tall : wide, hasTall && hasWide ? wide : 0);
  if (hasFullScreen || hasTall || hasWide) XFlush(display);
}
