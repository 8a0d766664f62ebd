#pragma once
// What the desktop reads from a window (its name, type, states, the window
// manager's offer of actions), read from the server on a connection of the
// test's own, as a task bar or a window manager reads it.
//
// Thread rules: any thread; each call opens and closes its own connection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace window_properties {

// A text property (UTF-8 or Latin-1, as stored); nullopt when absent.
inline std::optional<std::string> Text(unsigned long window, const char* name) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::string> text;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 8) {
    text = std::string(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return text;
}

// The names of the atoms a property lists (_NET_WM_STATE, _NET_WM_WINDOW_TYPE,
// _NET_WM_ALLOWED_ACTIONS).
inline std::vector<std::string> Atoms(unsigned long window, const char* name) {
  std::vector<std::string> names;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      if (char* atomName = XGetAtomName(d, atoms[i])) {
        names.emplace_back(atomName);
        XFree(atomName);
      }
    }
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return names;
}

// The numbers a property lists (window 0: the root, for its _NET_WORKAREA);
// empty when absent.
inline std::vector<long> Cardinals(unsigned long window, const char* name) {
  std::vector<long> values;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window ? window : DefaultRootWindow(d), XInternAtom(d, name, False), 0, 1024, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* numbers = reinterpret_cast<const long*>(data);
    values.assign(numbers, numbers + count);
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return values;
}

inline bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The least and largest size the window asks the window manager for;
// nullopt for either it does not give.
struct SizeLimits {
  std::optional<std::pair<int, int>> least, largest;
};
inline SizeLimits NormalHints(unsigned long window) {
  SizeLimits limits;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return limits;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(d, window, &hints, &supplied)) {
    if (hints.flags & PMinSize) limits.least = std::make_pair(hints.min_width, hints.min_height);
    if (hints.flags & PMaxSize) limits.largest = std::make_pair(hints.max_width, hints.max_height);
  }
  XCloseDisplay(d);
  return limits;
}

}  // namespace window_properties
