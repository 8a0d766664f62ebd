#pragma once
// The parts of a desktop a journey may start around the program, each a
// Debian program run as the user's session runs it, ended (and reaped) with
// its object:
//  - Openbox: a window manager; running once it owns WM_S0, gone once it
//    has let that selection go;
//  - Trayer: a system tray (XEmbed) of a panel's height; running once it
//    owns _NET_SYSTEM_TRAY_S0.
// And what a window manager sends a window: its close (WM_DELETE_WINDOW).
//
// Thread rules: the test's thread only.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/common/Deadline.h"

extern char** environ;

namespace desktop {

// Whether the root window lists the property (a window manager's list of
// features stays behind when it crashes).
inline bool RootHasProperty(const char* property) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  int count = 0;
  Atom* atoms = XListProperties(d, DefaultRootWindow(d), &count);
  const Atom wanted = XInternAtom(d, property, False);
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || atoms[i] == wanted;
  if (atoms) XFree(atoms);
  XCloseDisplay(d);
  return found;
}

// Whether the selection has an owner on the test's display.
inline bool SelectionOwned(const char* selection) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const bool owned = XGetSelectionOwner(d, XInternAtom(d, selection, False)) != None;
  XCloseDisplay(d);
  return owned;
}

// A program of the desktop, started with the test's display and ended with
// the object once the selection it owns has gone.
class DesktopProgram {
 public:
  DesktopProgram(std::vector<std::string> args, const char* selection) : m_selection(selection) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    m_running = m_pid > 0 && PollUntil([this] { return SelectionOwned(m_selection); });
  }
  ~DesktopProgram() { Stop(); }
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  bool Running() const { return m_running; }
  // Ends the program and waits until its selection is free again.
  void Stop() { End(SIGTERM); }
  // Ends it as a crash does, with no time to tidy up after itself.
  void Crash() { End(SIGKILL); }

 private:
  void End(int signal) {
    if (m_pid <= 0) return;
    kill(m_pid, signal);
    int status;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
    m_running = false;
    PollUntil([this] { return !SelectionOwned(m_selection); });
  }

  const char* m_selection;
  pid_t m_pid = 0;
  bool m_running = false;
};

// Takes from the root what a window manager leaves there when it ends (its
// list of features, its check window, the last active window): the tests
// after one with a window manager, which run without one, would otherwise
// find the program following a focus nobody reports.
inline void ClearWindowManagerTraces() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  for (const char* name : {"_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK"}) {
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False));
  }
  XCloseDisplay(display);
}

// Openbox leaves its traces on the root when it ends; this one takes them
// away after it, unless it was made to crash, whose traces are what a test
// of a crashed window manager looks at (and clears itself).
class Openbox : public DesktopProgram {
 public:
  Openbox() : DesktopProgram({"openbox", "--sm-disable"}, "WM_S0") {}
  ~Openbox() {
    Stop();
    if (!m_crashed) ClearWindowManagerTraces();
  }
  void Crash() {
    m_crashed = true;
    DesktopProgram::Crash();
  }

 private:
  bool m_crashed = false;
};

class Trayer : public DesktopProgram {
 public:
  static constexpr int kHeight = 32;
  // A panel across the screen's top edge, as high as kHeight.
  Trayer()
      : DesktopProgram({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                        std::to_string(kHeight), "--expand", "true", "--SetDockType", "true"},
                       "_NET_SYSTEM_TRAY_S0") {}
};

// What the window manager sends when the user closes a window from it
// (Alt+F4, the task bar): WM_PROTOCOLS with WM_DELETE_WINDOW.
inline bool SendWindowManagerClose(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(d);
  return sent;
}

// The window's name (_NET_WM_NAME), as a panel or a screen reader reads it.
inline std::string WindowName(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  std::string name;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data) {
    name.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return name;
}

}  // namespace desktop
