#include "platform/linux/X11FocusWatcher.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "platform/TextConvert.h"

namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// A window named by the active-window property may be gone by the time its
// class is read (a window closing as it loses the focus); the server then
// answers with BadWindow, which Xlib's default handler turns into an exit.
// Errors on the watchers' own connections are ignored; every other
// connection's go to the handler that was there before.
std::mutex g_handlerLock;
std::set<Display*> g_watcherDisplays;
XErrorHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;

int IgnoreWatcherErrors(Display* display, XErrorEvent* error) {
  XErrorHandler previous = nullptr;
  {
    std::scoped_lock lock(g_handlerLock);
    if (g_watcherDisplays.count(display)) return 0;
    previous = g_previousHandler;
  }
  return previous ? previous(display, error) : 0;
}

void RegisterDisplay(Display* display) {
  std::scoped_lock lock(g_handlerLock);
  g_watcherDisplays.insert(display);
  if (!g_handlerInstalled) {
    g_previousHandler = XSetErrorHandler(IgnoreWatcherErrors);
    g_handlerInstalled = true;
  }
}

void UnregisterDisplay(Display* display) {
  std::scoped_lock lock(g_handlerLock);
  g_watcherDisplays.erase(display);
}

// A whole property of 32-bit items (XIDs, atoms, cardinals).
std::vector<unsigned long> ReadLongs(Display* display, ::Window window, Atom property, Atom type) {
  std::vector<unsigned long> values;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

class X11FocusWatcher final : public FocusWatcher {
 public:
  X11FocusWatcher(DisplayHandle display, Callback callback, FocusWatcherOptions options)
      : m_display(std::move(display)), m_callback(std::move(callback)), m_options(std::move(options)) {
    Display* d = m_display.get();
    RegisterDisplay(d);
    m_root = DefaultRootWindow(d);
    m_activeAtom = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    m_clientListAtom = XInternAtom(d, "_NET_CLIENT_LIST", False);
    m_supportedAtom = XInternAtom(d, "_NET_SUPPORTED", False);
    m_pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    XSelectInput(d, m_root, PropertyChangeMask);
    XFlush(d);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
  }

  ~X11FocusWatcher() override {
    m_stop = true;
    if (m_wake >= 0) {
      const uint64_t one = 1;
      (void)!write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable()) m_thread.join();
    if (m_wake >= 0) close(m_wake);
    UnregisterDisplay(m_display.get());
  }

  bool Available() const override { return m_available.load(); }
  FocusWatcherSource Source() const override { return FocusWatcherSource::X11ActiveWindow; }

  std::vector<std::wstring> OpenApplications() const override {
    std::scoped_lock lock(m_listLock);
    return m_open;
  }

 private:
  void Run() {
    Display* d = m_display.get();
    ReadSupported();
    ReadClientList();
    ReadActive();
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_wake, POLLIN, 0}};
    while (!m_stop) {
      // XPending sends what is waiting to go and reads what has come.
      // Nothing else may touch the connection between its last "none"
      // and poll(): every Xlib call that flushes (XFlush too) also reads,
      // and an event it reads waits in Xlib's queue, unseen by poll(),
      // until the next one arrives.  At login that could strand the window
      // manager's list of features (the last of its burst) until something
      // else on the root changed, which may take long.
      while (XPending(d) > 0 && !m_stop) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == PropertyNotify && event.xproperty.window == m_root) OnRootProperty(event.xproperty.atom);
      }
      if (m_stop) break;
      if (QLength(d) > 0) continue;
      if (poll(fds, m_wake >= 0 ? 2 : 1, -1) < 0) continue;
      // The server went away: nothing more will come.
      if (fds[0].revents & (POLLHUP | POLLERR)) break;
    }
  }

  void OnRootProperty(Atom atom) {
    if (atom == m_activeAtom) {
      ReadActive();
    } else if (atom == m_clientListAtom) {
      ReadClientList();
    } else if (atom == m_supportedAtom) {
      ReadSupported();
      ReadActive();
    }
  }

  // The window manager says it keeps the active-window property.
  void ReadSupported() {
    const auto atoms = ReadLongs(m_display.get(), m_root, m_supportedAtom, XA_ATOM);
    m_available = std::find(atoms.begin(), atoms.end(), m_activeAtom) != atoms.end();
  }

  // The class part of WM_CLASS; false when the window has none.
  bool ReadClass(::Window window, std::wstring& application) {
    XClassHint hint{};
    if (!XGetClassHint(m_display.get(), window, &hint)) return false;
    const char* name = hint.res_class && *hint.res_class ? hint.res_class : hint.res_name;
    const bool found = name && *name;
    if (found) application = FromUtf8(name);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return found;
  }

  // The window that carries the class: the window itself, or (where a
  // window manager names its frame) the first child down the tree that
  // has one.  Depth and breadth are bounded: a frame holds its client a
  // level or two down.
  ::Window ClientOf(::Window window, std::wstring& application, int depth = 0) {
    if (ReadClass(window, application)) return window;
    if (depth >= 3) return None;
    ::Window root = None, parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display.get(), window, &root, &parent, &children, &count)) return None;
    ::Window found = None;
    for (unsigned i = 0; i < count && i < 64 && found == None; ++i) found = ClientOf(children[i], application, depth + 1);
    if (children) XFree(children);
    return found;
  }

  bool IsOwn(::Window window, const std::wstring& application) {
    if (!m_options.ownApplicationId.empty() && application == m_options.ownApplicationId) return true;
    const auto pids = ReadLongs(m_display.get(), window, m_pidAtom, XA_CARDINAL);
    return !pids.empty() && static_cast<pid_t>(pids.front()) == getpid();
  }

  void ReadActive() {
    const auto active = ReadLongs(m_display.get(), m_root, m_activeAtom, XA_WINDOW);
    // Window managers clear the property for a moment while the focus
    // moves from one window to the next (openbox does on every change):
    // reporting that as "no program" would switch to the default profile
    // and straight back.  The program in front stays the last one named.
    if (active.empty() || active.front() == None) return;
    FocusChange change;
    const ::Window client = ClientOf(active.front(), change.applicationId);
    if (client != None) change.ownWindow = IsOwn(client, change.applicationId);
    if (m_reported && change.applicationId == m_last.applicationId && change.ownWindow == m_last.ownWindow) return;
    m_reported = true;
    m_last = change;
    if (m_callback) m_callback(change);
  }

  void ReadClientList() {
    std::set<std::wstring> names;
    for (const unsigned long window : ReadLongs(m_display.get(), m_root, m_clientListAtom, XA_WINDOW)) {
      std::wstring application;
      const ::Window client = ClientOf(window, application);
      if (client == None || IsOwn(client, application)) continue;
      names.insert(application);
    }
    std::scoped_lock lock(m_listLock);
    m_open.assign(names.begin(), names.end());
  }

  DisplayHandle m_display;
  Callback m_callback;
  FocusWatcherOptions m_options;
  ::Window m_root = None;
  Atom m_activeAtom = None;
  Atom m_clientListAtom = None;
  Atom m_supportedAtom = None;
  Atom m_pidAtom = None;
  int m_wake = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_available{false};
  // The watcher thread's own: what was reported last.
  bool m_reported = false;
  FocusChange m_last;
  mutable std::mutex m_listLock;
  std::vector<std::wstring> m_open;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<FocusWatcher> StartX11FocusWatcher(FocusWatcher::Callback callback, const FocusWatcherOptions& options) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  DisplayHandle display(XOpenDisplay(name));
  if (!display) return nullptr;
  return std::make_unique<X11FocusWatcher>(std::move(display), std::move(callback), options);
}

}  // namespace platform
