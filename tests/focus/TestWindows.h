#pragma once
// Small top-level windows of the test's own, each with a WM_CLASS of its
// choosing, on the display named by $DISPLAY; and the request a pager or a
// task bar sends to bring one to the front (_NET_ACTIVE_WINDOW to the root,
// which the window manager carries out).  The windows go with the object.
// Also a window manager (openbox) with such windows under it, as the tests
// of following the program in front start from.
//
// Thread rules: the test's thread only.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/acceptance/DesktopHelpers.h"
#include "tests/common/Deadline.h"

class TestWindows {
 public:
  TestWindows() : m_display(XOpenDisplay(nullptr)) {}
  ~TestWindows() {
    if (!m_display) return;
    for (::Window window : m_windows) XDestroyWindow(m_display, window);
    XCloseDisplay(m_display);
  }
  TestWindows(const TestWindows&) = delete;
  TestWindows& operator=(const TestWindows&) = delete;

  bool Open() const { return m_display != nullptr; }
  Display* Connection() const { return m_display; }

  // A mapped window of class `className`; `parent` None for a top-level one.
  ::Window Make(const std::string& className, ::Window parent = None, bool map = true) {
    const ::Window root = DefaultRootWindow(m_display);
    const ::Window window = XCreateSimpleWindow(m_display, parent == None ? root : parent, 40 + 30 * static_cast<int>(m_windows.size()),
                                                40, 240, 160, 0, 0, 0x303030);
    if (!className.empty()) {
      std::string instance = className;
      std::string klass = className;
      XClassHint hint{instance.data(), klass.data()};
      XSetClassHint(m_display, window, &hint);
    }
    XStoreName(m_display, window, ("focus test " + className).c_str());
    if (map) XMapWindow(m_display, window);
    XSync(m_display, False);
    if (parent == None) m_windows.push_back(window);
    return window;
  }

  // Asks the window manager to make `window` the active one, as a pager does.
  void Activate(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: always honoured
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(m_display, False);
  }

  // Brings `window` to the front through the window manager and waits
  // until the window manager says it is the active one.
  bool BringToFront(::Window window) {
    Activate(window);
    return PollUntil([&] { return Active() == window; });
  }

  // Writes the root's active-window property itself, as a window manager
  // would (for tests without one).
  void SetActiveProperty(::Window window) {
    const long value = static_cast<long>(window);
    XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(m_display, False);
  }

  // Writes the root's list of window manager features as a window manager
  // does, or takes it away (`atoms` empty) as one does when it exits.
  // Queued: the caller sends it with whatever else it writes (Flush).
  void SetSupported(const std::vector<std::string>& atoms) {
    const Atom property = XInternAtom(m_display, "_NET_SUPPORTED", False);
    if (atoms.empty()) {
      XDeleteProperty(m_display, DefaultRootWindow(m_display), property);
      return;
    }
    std::vector<long> values;
    for (const auto& name : atoms) values.push_back(static_cast<long>(XInternAtom(m_display, name.c_str(), False)));
    XChangeProperty(m_display, DefaultRootWindow(m_display), property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
  }

  // Writes a root property nobody watches, as a window manager writes a
  // dozen of its own while it starts.  Queued, as SetSupported.
  void SetOtherRootProperty(long value) {
    XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_TEST_OTHER", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
  }

  void Flush() { XSync(m_display, False); }

  // The window the window manager says is active now.
  ::Window Active() { return RootWindowProperty("_NET_ACTIVE_WINDOW"); }

  // A window named by a property of the root (the active one, the window
  // manager's check window); None when the property is not there.
  ::Window RootWindowProperty(const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ::Window window = None;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, name, False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
      window = *reinterpret_cast<::Window*>(data);
    }
    if (data) XFree(data);
    return window;
  }

  // Waits (up to `timeoutMs`) until the window manager has mapped and
  // listed `window` among its clients, so that an activation reaches it.
  // A window mapped while the window manager was still starting may be
  // missed by it; such a window is mapped again every half second.
  bool WaitManaged(::Window window, int timeoutMs) {
    auto remap = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    const Atom list = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
    return PollUntil(
        [&] {
          if (std::chrono::steady_clock::now() > remap) {
            XUnmapWindow(m_display, window);
            XMapWindow(m_display, window);
            XSync(m_display, False);
            remap = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
          }
          Atom type;
          int format;
          unsigned long count, after;
          unsigned char* data = nullptr;
          bool found = false;
          if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), list, 0, 1024, False, XA_WINDOW, &type,
                                 &format, &count, &after, &data) == Success &&
              data) {
            const auto* windows = reinterpret_cast<const ::Window*>(data);
            for (unsigned long i = 0; i < count; ++i) found = found || windows[i] == window;
          }
          if (data) XFree(data);
          return found;
        },
        std::chrono::milliseconds(timeoutMs));
  }

  void Destroy(::Window window) {
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
    std::erase(m_windows, window);
  }

 private:
  Display* m_display;
  std::vector<::Window> m_windows;
};

// Openbox with a window of the test's own for each class asked for, each
// one managed (listed among openbox's clients) before the test goes on.
// Openbox goes after the windows.
class ManagedWindows {
 public:
  explicit ManagedWindows(const std::vector<std::string>& classes) {
    if (!m_openbox.Running()) {
      m_error = "openbox did not start";
      return;
    }
    if (!m_windows.Open()) {
      m_error = "no X display";
      return;
    }
    for (const std::string& className : classes) m_made.push_back(m_windows.Make(className));
    for (size_t i = 0; i < classes.size(); ++i) {
      if (!m_windows.WaitManaged(m_made[i], kWaitMs)) {
        m_error = "openbox does not manage the window of class " + classes[i];
        return;
      }
    }
  }

  // Empty once openbox runs and manages every window; else what failed.
  const std::string& Error() const { return m_error; }
  // The window made for the class at `index` of the list.
  ::Window operator[](size_t index) const { return m_made.at(index); }
  TestWindows& Windows() { return m_windows; }

 private:
  desktop::Openbox m_openbox;
  TestWindows m_windows;
  std::vector<::Window> m_made;
  std::string m_error;
};
