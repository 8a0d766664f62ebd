#include "XResources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

void SetXResources(const std::string& text) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  const Atom property = XInternAtom(d, "RESOURCE_MANAGER", False);
  if (text.empty()) {
    XDeleteProperty(d, DefaultRootWindow(d), property);
  } else {
    XChangeProperty(d, DefaultRootWindow(d), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  }
  XCloseDisplay(d);
}
