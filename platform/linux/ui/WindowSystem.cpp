#include "platform/linux/ui/WindowSystem.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

#include "platform/DisplayFailure.h"
#include "platform/LoopProgress.h"
#include "platform/VirtualKeys.h"
#include "platform/TextConvert.h"
#include "platform/UiScale.h"
#include "platform/XKeyTable.h"
#include "platform/linux/ui/FixedSizeStates.h"

namespace platform {

namespace {
constexpr auto kPaintInterval = std::chrono::milliseconds(15);
// How far the pointer moves with the button held before a press on the
// background becomes a move of the window.
constexpr int kDragThreshold = 3;

int GenericModifier(int vk) {
  if (vk == VirtualKey::LeftShift || vk == VirtualKey::RightShift) return VirtualKey::Shift;
  if (vk == VirtualKey::LeftControl || vk == VirtualKey::RightControl) return VirtualKey::Control;
  if (vk == VirtualKey::LeftMenu || vk == VirtualKey::RightMenu) return VirtualKey::Menu;
  return vk;
}

int OtherSide(int vk) {
  switch (vk) {
    case VirtualKey::LeftShift: return VirtualKey::RightShift;
    case VirtualKey::RightShift: return VirtualKey::LeftShift;
    case VirtualKey::LeftControl: return VirtualKey::RightControl;
    case VirtualKey::RightControl: return VirtualKey::LeftControl;
    case VirtualKey::LeftMenu: return VirtualKey::RightMenu;
    case VirtualKey::RightMenu: return VirtualKey::LeftMenu;
    default: return 0;
  }
}

// Xlib's default error handler ends the process.  An error here is a
// request on a window that just went away or a refused extension call: the
// toolkit carries on and CheckedCall reports it where it matters.
std::atomic<int> g_lastXError{0};
int RecordXError(Display*, XErrorEvent* error) {
  g_lastXError = error->error_code;
  if (std::getenv("KESTREL_X_DEBUG")) std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
  return 0;
}
}  // namespace

unsigned ModifiersFromState(unsigned state) {
  unsigned m = 0;
  if (state & ShiftMask) m |= kModifierShift;
  if (state & ControlMask) m |= kModifierControl;
  if (state & Mod1Mask) m |= kModifierAlt;
  return m;
}

uintptr_t MouseKeysFromState(unsigned state) {
  uintptr_t k = 0;
  if (state & Button1Mask) k |= MK_LBUTTON;
  if (state & Button3Mask) k |= MK_RBUTTON;
  if (state & Button2Mask) k |= MK_MBUTTON;
  if (state & ShiftMask) k |= MK_SHIFT;
  if (state & ControlMask) k |= MK_CONTROL;
  return k;
}

WindowSystem& WindowSystem::Get() {
  static WindowSystem system;
  return system;
}

WindowSystem::WindowSystem() { m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

namespace {

std::string g_openFailure;

// XOpenDisplay (through xcb) writes a refusing server's reason straight to
// stderr, between whatever the program says about it.  The connection is
// made with stderr caught in a file: what the libraries wrote goes back to
// stderr when the display opened, and becomes the failure's reason, on one
// line, when it did not.
::Display* OpenCatchingStderr(const char* name, std::string& said) {
  std::fflush(stderr);
  FILE* caught = std::tmpfile();
  const int saved = caught ? ::dup(STDERR_FILENO) : -1;
  if (saved < 0 || ::dup2(::fileno(caught), STDERR_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    if (caught) std::fclose(caught);
    return XOpenDisplay(name);
  }
  ::Display* display = XOpenDisplay(name);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(caught);
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, caught)) > 0;) text.append(buffer, n);
  std::fclose(caught);
  if (display) {
    if (!text.empty()) std::fputs(text.c_str(), stderr);
    return display;
  }
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  said = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  return nullptr;
}

}  // namespace

bool WindowSystem::Open() {
  if (m_display) return true;
  g_openFailure.clear();
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  m_display = OpenCatchingStderr(name, g_openFailure);
  if (!m_display) return false;
  m_xReadable = true;
  XSetErrorHandler(RecordXError);
  // A held key repeats as presses alone.  Otherwise each repeat comes as a
  // release and a press, and a release read before its press has arrived
  // looks like the key let go and pressed anew.
  Bool detectable = False;
  m_repeatsArePresses = XkbSetDetectableAutoRepeat(m_display, True, &detectable) && detectable;
  // The input method turns keys into text for every layout (and handles
  // compose and dead keys); $XMODIFIERS may name another one.
  // Input methods compose (dead keys, the Compose key) by the tables of the
  // character locale; a program left in the "C" locale would get none, so
  // the environment's locale is taken, and UTF-8 when that is "C" too.
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
    ctype = std::setlocale(LC_CTYPE, "");
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) {
      std::setlocale(LC_CTYPE, "C.UTF-8");
    }
  }
  XSetLocaleModifiers("");
  m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
  // Shared memory only works with a server on this machine.
  const char* at = std::strchr(name, ':');
  m_hasShm = XShmQueryExtension(m_display) && at == name;
  if (m_hasShm) m_shmCompletion = XShmGetEventBase(m_display) + ShmCompletion;
  return true;
}

void WindowSystem::Flush() {
  if (!m_display || NextRequest(m_display) == m_requestAtRead) return;
  // Xlib reads what has come after sending (into its queue, which the loop
  // looks at before it waits): the connection counts as read from here.
  XFlush(m_display);
  m_requestAtRead = NextRequest(m_display);
}

bool WindowSystem::AwaitShmCompletion(Window::State* state, Clock::duration timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  Flush();
  while (state->shmPutsRead < state->shmPutsAwaited) {
    XEvent event;
    // Only the completions are taken here; every other event stays queued
    // for the loop in its order.
    if (XCheckTypedWindowEvent(m_display, state->xid, m_shmCompletion, &event)) {
      ++state->shmPutsRead;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      // A server that stopped answering: the image is written anyway
      // rather than the program hanging on it.
      state->shmPutsRead = state->shmPutsAwaited;
      return false;
    }
    pollfd pfd{ConnectionNumber(m_display), POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(left));
  }
  return true;
}

bool WindowSystem::CheckedCall(const std::function<void()>& calls) {
  XSync(m_display, False);
  g_lastXError = 0;
  calls();
  XSync(m_display, False);
  return g_lastXError == 0;
}

Atom WindowSystem::GetAtom(const char* name) {
  auto found = m_atoms.find(name);
  if (found != m_atoms.end()) return found->second;
  const Atom atom = XInternAtom(m_display, name, False);
  m_atoms.emplace(name, atom);
  return atom;
}

void WindowSystem::NameProcessOf(::Window xid) {
  const long pid = static_cast<long>(getpid());
  XChangeProperty(m_display, xid, GetAtom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
    XChangeProperty(m_display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
  }
}

void WindowSystem::Register(Window::State* state) {
  {
    std::scoped_lock lock(m_registryMutex);
    m_windows[state->handle] = state;
  }
  // From now on work may be posted for the window, until RevokeWork.
  std::scoped_lock lock(m_workMutex);
  m_work[state->handle].clear();
}

void WindowSystem::Unregister(Window::State* state) {
  {
    std::scoped_lock lock(m_registryMutex);
    m_windows.erase(state->handle);
  }
  ForgetKeyboardWish(state->handle);
  RevokeWork(state->handle);
}

void WindowSystem::RevokeWork(WindowHandle window) {
  std::vector<std::function<void()>> dropped;
  {
    std::scoped_lock lock(m_workMutex);
    const auto found = m_work.find(window);
    if (found == m_work.end()) return;
    dropped.swap(found->second);
    m_work.erase(found);
  }
  // Dropped outside the lock: what the work holds may post as it goes.
}

void WindowSystem::PopModal(WindowHandle window) {
  const auto found = std::find(m_modals.rbegin(), m_modals.rend(), window);
  if (found != m_modals.rend()) m_modals.erase(std::next(found).base());
}

Window* WindowSystem::InnermostModalOf(const Window* owner) {
  for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it) {
    Window* modal = Find(*it);
    if (modal && modal->GetOwner() == owner && modal->IsVisible()) return modal;
  }
  return nullptr;
}

Window* WindowSystem::Find(WindowHandle handle) {
  std::scoped_lock lock(m_registryMutex);
  auto found = m_windows.find(handle);
  return found == m_windows.end() ? nullptr : found->second->self;
}

Window::State* WindowSystem::FindByXid(::Window xid) {
  std::scoped_lock lock(m_registryMutex);
  auto found = m_windows.find(static_cast<WindowHandle>(xid));
  return found == m_windows.end() ? nullptr : found->second;
}

std::vector<Window*> WindowSystem::AllWindows() {
  std::scoped_lock lock(m_registryMutex);
  std::vector<Window*> all;
  for (auto& [handle, state] : m_windows) all.push_back(state->self);
  return all;
}

bool WindowSystem::Post(const Message& message) {
  {
    std::scoped_lock lock(m_postMutex);
    m_posted.push_back(message);
    m_posted.back().posted = true;
  }
  Wake();
  return true;
}

// Carries the work posted with PostToUi to the window it was posted for;
// below the application's range, and no window handles it itself.
constexpr uint32_t WM_TOOLKIT_RUNWORK = 0x0441;

void WindowSystem::PostWork(WindowHandle window, std::function<void()> work) {
  bool first = false;
  {
    std::scoped_lock lock(m_workMutex);
    const auto found = m_work.find(window);
    // A window not made yet, or one that is going, has nothing to run it
    // for: the work would reach what the window's owner has taken down.
    if (found == m_work.end()) return;
    std::vector<std::function<void()>>& waiting = found->second;
    first = waiting.empty();
    waiting.push_back(std::move(work));
  }
  // One message runs everything waiting; work posted while it runs (a
  // step that posts its follow-up) gets a message of its own.  One message
  // per item would pile up messages that find nothing to do, ahead of the
  // window's own input.
  if (first) Post(Message{window, WM_TOOLKIT_RUNWORK, 0, 0, 0, 0, true});
}

void WindowSystem::RunWork(WindowHandle window) {
  std::vector<std::function<void()>> work;
  {
    std::scoped_lock lock(m_workMutex);
    const auto found = m_work.find(window);
    if (found == m_work.end()) return;
    work.swap(found->second);
  }
  for (auto& item : work) {
    // An item may end the window (a quit request); the items after it
    // point into what went with it, and go unrun.
    {
      std::scoped_lock lock(m_workMutex);
      if (m_work.count(window) == 0) return;
    }
    item();
  }
}

void WindowSystem::Wake() {
  if (m_wakeFd < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the loop, so a failed write loses nothing.
  [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
}

void WindowSystem::PostQuit(int code) { Post(Message{0, WM_QUIT, static_cast<uintptr_t>(code), 0, 0, 0, true}); }

void WindowSystem::DrainPosted() {
  // Moved under the lock straight into the ready queue: a queue made and
  // dropped on every pass would cost two allocations each time the loop
  // wakes (a live picture wakes it dozens of times a second), and the
  // posting threads' queue would lose its storage each time.
  std::scoped_lock lock(m_postMutex);
  if (m_posted.empty()) return;
  m_ready.insert(m_ready.end(), m_posted.begin(), m_posted.end());
  m_posted.clear();
}

void WindowSystem::TakeInputState(const Message& m) {
  if (m.posted || m.window == 0) return;
  m_modifiers = m.modifiers;
  if (m.sidedKey == 0) return;
  const int generic = GenericModifier(m.sidedKey);
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
    m_keysDown.insert(m.sidedKey);
    m_keysDown.insert(generic);
  } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
    m_keysDown.erase(m.sidedKey);
    const int other = OtherSide(m.sidedKey);
    if (other == 0 || m_keysDown.count(other) == 0) m_keysDown.erase(generic);
  }
}

void WindowSystem::QueueInput(Window::State* s, uint32_t msg, uintptr_t w, intptr_t l, Time time, int sidedKey) {
  Message m;
  m.sidedKey = sidedKey;
  m.window = s->handle;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = static_cast<uint32_t>(time);
  m.modifiers = m_readModifiers;
  m_ready.push_back(m);
}

std::u32string WindowSystem::TypedText(Window::State* s, XKeyEvent& k) {
  char text[64] = {};
  KeySym keysym = NoSymbol;
  std::u32string typed;
  if (s->inputContext) {
    Status status = 0;
    const int length = Xutf8LookupString(s->inputContext, &k, text, sizeof text - 1, &keysym, &status);
    if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
      for (wchar_t c : FromUtf8(std::string_view(text, static_cast<size_t>(length)))) {
        typed.push_back(static_cast<char32_t>(c));
      }
    }
    return typed;
  }
  // Without an input method: Latin-1, whose bytes are the code points.
  const int length = XLookupString(&k, text, sizeof text - 1, &keysym, nullptr);
  for (int i = 0; i < length; ++i) typed.push_back(static_cast<unsigned char>(text[i]));
  return typed;
}

void WindowSystem::DrainX() {
  if (!m_display) return;
  // Events already queued are taken without touching the connection; it
  // is read only when something may have come since it was last read, as
  // most wake-ups (a timer, a post) find it empty and a read that fails is
  // a system call for nothing.
  bool read = m_xReadable || NextRequest(m_display) != m_requestAtRead;
  for (;;) {
    if (XQLength(m_display) == 0) {
      if (!read) break;
      read = false;
      m_xReadable = false;
      // Flushes first, so every request made so far is out before the read.
      const int pending = XPending(m_display);
      m_requestAtRead = NextRequest(m_display);
      if (pending <= 0) break;
    }
    XEvent event;
    XNextEvent(m_display, &event);
    // Keys that are part of a composed character belong to the input method.
    const bool filtered = m_inputMethod && XFilterEvent(&event, None);
    if (!filtered) Translate(event);
    // The input method or the event's handling may have asked the server
    // something, whose answer may have brought more events with it.
    if (NextRequest(m_display) != m_requestAtRead) read = true;
  }
}

void WindowSystem::SetForeignHandler(::Window xid, std::function<void(XEvent&)> handler) {
  if (handler) m_foreign[xid] = std::move(handler);
  else m_foreign.erase(xid);
}

bool WindowSystem::FocusIsOurs() {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  // PointerRoot and None: no window of ours has the keyboard.
  if (focus == None || focus == PointerRoot) return false;
  const ::Window root = DefaultRootWindow(m_display);
  // The focus may be on a window inside one of ours (or ours inside a
  // window manager's frame, when it focuses the frame): walk up to the root.
  for (::Window w = focus; w != None && w != root;) {
    if (FindByXid(w)) return true;
    ::Window rootReturn = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_display, w, &rootReturn, &parent, &children, &count)) return false;
    if (children) XFree(children);
    w = parent;
  }
  return false;
}

void WindowSystem::ClosePopUpIfFocusLeft() {
  Window::State* holder = nullptr;
  {
    std::scoped_lock lock(m_registryMutex);
    for (auto& [handle, state] : m_windows) {
      if (state->inputGrab) holder = state;
    }
  }
  if (!holder || FocusIsOurs()) return;
  QueueInput(holder, WM_NCACTIVATE, 0, 0, CurrentTime);
}

void WindowSystem::Translate(XEvent& event) {
  if (HandleSelectionEvent(event)) return;
  Window::State* s = FindByXid(event.xany.window);
  if (s && event.type == m_shmCompletion) {
    // The server has read the window's shared image up to this put.
    if (s->shmPutsRead < s->shmPutsAwaited) ++s->shmPutsRead;
    return;
  }
  if (!s) {
    // A key let go over a window that has gone since (a pop-up closed by
    // the press) is up all the same: its next press is a new one.
    if (event.type == KeyRelease) {
      m_keysReadDown.erase(VirtualKeyFromKeycode(m_display, event.xkey.keycode, (event.xkey.state & Mod2Mask) != 0));
    }
    const auto foreign = m_foreign.find(event.xany.window);
    if (foreign != m_foreign.end()) {
      // A copy: the handler may remove itself.
      const auto handler = foreign->second;
      handler(event);
    }
    return;
  }
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      ++m_keyEventsRead;
      [[fallthrough]];
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      ++m_inputEventsRead;
      break;
    default:
      break;
  }
  switch (event.type) {
    case ButtonPress: {
      const XButtonEvent& b = event.xbutton;
      m_readModifiers = ModifiersFromState(b.state);
      if (b.button == Button4 || b.button == Button5) {
        const int delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        const uintptr_t w = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | MouseKeysFromState(b.state);
        QueueInput(s, WM_MOUSEWHEEL, w, MakeLParam(PointToLogical(b.x_root), PointToLogical(b.y_root)), b.time);
        break;
      }
      s->moveRequested = false;
      s->moveArmed = false;
      // A press anywhere else in a window takes the keyboard focus from
      // its child window (an in-place editor), as in other toolkits.
      if (m_focusedChild && m_focusedChild != s->xid && !s->child) {
        Window::State* child = FindByXid(m_focusedChild);
        if (child && child->owner && child->owner->GetState() == s) {
          XSetInputFocus(m_display, s->xid, RevertToParent, b.time);
          m_focusedChild = 0;
        }
      }
      uint32_t down = 0, dbl = 0;
      uintptr_t bit = 0;
      if (b.button == Button1) { down = WM_LBUTTONDOWN; dbl = WM_LBUTTONDBLCLK; bit = MK_LBUTTON; }
      else if (b.button == Button3) { down = WM_RBUTTONDOWN; dbl = WM_RBUTTONDBLCLK; bit = MK_RBUTTON; }
      else if (b.button == Button2) { down = WM_MBUTTONDOWN; dbl = WM_MBUTTONDBLCLK; bit = MK_MBUTTON; }
      else break;
      // X reports no double clicks: a second press of the same button soon
      // after and close to the first is one.
      const bool isDouble = s->lastButton == b.button && b.time - s->lastPressTime <= kDoubleClickTimeMs &&
                            std::abs(b.x - s->lastPressPoint.x) <= kDoubleClickDistance &&
                            std::abs(b.y - s->lastPressPoint.y) <= kDoubleClickDistance;
      if (isDouble) {
        s->lastButton = 0;
      } else {
        s->lastButton = b.button;
        s->lastPressTime = b.time;
        s->lastPressPoint = {b.x, b.y};
      }
      QueueInput(s, isDouble ? dbl : down, MouseKeysFromState(b.state) | bit,
                 MakeLParam(PointToLogical(b.x), PointToLogical(b.y)), b.time);
      break;
    }
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      m_readModifiers = ModifiersFromState(b.state);
      if (s->dragging && b.button == Button1) {
        s->dragging = false;
        XUngrabPointer(m_display, b.time);
        break;
      }
      if (b.button == Button1) s->moveArmed = false;
      if (s->moveRequested && b.button == Button1) {
        RequestWindowManagerMove(s, {b.x_root, b.y_root}, true);
      }
      uint32_t up = 0;
      uintptr_t bit = 0;
      if (b.button == Button1) { up = WM_LBUTTONUP; bit = MK_LBUTTON; }
      else if (b.button == Button3) { up = WM_RBUTTONUP; bit = MK_RBUTTON; }
      else if (b.button == Button2) { up = WM_MBUTTONUP; bit = MK_MBUTTON; }
      else break;
      QueueInput(s, up, MouseKeysFromState(b.state) & ~bit, MakeLParam(PointToLogical(b.x), PointToLogical(b.y)),
                 b.time);
      break;
    }
    case MotionNotify: {
      const XMotionEvent& m = event.xmotion;
      m_readModifiers = ModifiersFromState(m.state);
      if (s->dragging) {
        XMoveWindow(m_display, s->xid, m.x_root - s->dragOffset.x, m.y_root - s->dragOffset.y);
        break;
      }
      if (s->moveArmed) {
        if (!(m.state & Button1Mask)) {
          s->moveArmed = false;
        } else {
          if (std::abs(m.x_root - s->movePressPoint.x) < kDragThreshold &&
              std::abs(m.y_root - s->movePressPoint.y) < kDragThreshold) {
            break;
          }
          s->moveArmed = false;
          XUngrabPointer(m_display, CurrentTime);
          RequestWindowManagerMove(s, s->movePressPoint, false);
          break;
        }
      }
      if (s->trackHover) {
        s->hoverDue = Clock::now() + std::chrono::milliseconds(kHoverTimeMs);
        s->hoverPoint = {PointToLogical(m.x), PointToLogical(m.y)};
      }
      QueueInput(s, WM_MOUSEMOVE, MouseKeysFromState(m.state), MakeLParam(PointToLogical(m.x), PointToLogical(m.y)),
                 m.time);
      break;
    }
    case LeaveNotify: {
      const XCrossingEvent& c = event.xcrossing;
      // Leaves caused by grabs (capture, the window manager's move) are not
      // the pointer leaving.
      if (c.mode != NotifyNormal || c.detail == NotifyInferior) break;
      if (s->trackLeave) {
        s->trackLeave = false;
        s->trackHover = false;
        QueueInput(s, WM_MOUSELEAVE, 0, 0, c.time);
      }
      break;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent& k = event.xkey;
      // A server that cannot send repeats as presses alone sends a release
      // and a press with the same time: the press is kept, as a repeat.
      if (!m_repeatsArePresses && event.type == KeyRelease && XEventsQueued(m_display, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(m_display, &next);
        if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time) break;
      }
      const std::u32string typed = event.type == KeyPress ? TypedText(s, k) : std::u32string();
      // The virtual key comes from the layout's unshifted symbol ('A'
      // whether or not Shift is held).
      const int sided = VirtualKeyFromKeycode(m_display, k.keycode, (k.state & Mod2Mask) != 0);
      // Key messages name the modifier without its side, as the toolkit
      // expects; both are tracked as held.
      const int vk = GenericModifier(sided);
      const bool down = event.type == KeyPress;
      const bool repeat = down && m_keysReadDown.count(sided) != 0;
      if (sided != 0) {
        if (down) m_keysReadDown.insert(sided);
        else m_keysReadDown.erase(sided);
      }
      // The state bits describe the moment before this key; fold in the key itself.
      unsigned state = k.state;
      const unsigned keyBit = vk == VirtualKey::Shift     ? ShiftMask
                              : vk == VirtualKey::Control ? ControlMask
                              : vk == VirtualKey::Menu    ? Mod1Mask
                                                          : 0;
      state = down ? (state | keyBit) : (state & ~keyBit);
      m_readModifiers = ModifiersFromState(state);
      intptr_t l = 1 | (static_cast<intptr_t>((k.keycode - 8) & 0xFF) << 16);
      if (repeat) l |= static_cast<intptr_t>(1) << 30;
      if (!down) l |= (static_cast<intptr_t>(1) << 30) | (static_cast<intptr_t>(1) << 31);
      const bool alt = (state & Mod1Mask) != 0 && vk != VirtualKey::Menu;
      const uint32_t msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      if (vk != 0) QueueInput(s, msg, static_cast<uintptr_t>(vk), l, k.time, sided);
      if (down && !(k.state & (ControlMask | Mod1Mask))) {
        for (char32_t c : typed) {
          if (c >= 0x20 || c == '\r' || c == '\t' || c == 8 || c == 27) QueueInput(s, WM_CHAR, c, l, k.time, sided);
        }
      }
      break;
    }
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      const Rect r = RectToLogical({e.x, e.y, e.x + e.width, e.y + e.height});
      s->self->Invalidate(&r);
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent& c = event.xconfigure;
      int x = c.x, y = c.y;
      if (!c.send_event) {
        ::Window child;
        XTranslateCoordinates(m_display, s->xid, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
      }
      const bool sized = c.width != s->rect.Width() || c.height != s->rect.Height();
      const bool moved = x != s->rect.left || y != s->rect.top;
      s->rect = {x, y, x + c.width, y + c.height};
      if (sized) {
        QueueInput(s, WM_SIZE, SIZE_RESTORED, MakeLParam(ToLogical(c.width), ToLogical(c.height)), CurrentTime);
        s->self->Invalidate(nullptr);
      }
      if (moved) QueueInput(s, WM_MOVE, 0, MakeLParam(ToLogical(x), ToLogical(y)), CurrentTime);
      break;
    }
    case MapNotify:
      s->mapped = true;
      s->iconic = false;
      // Done as the event is read: its WM_SHOWWINDOW may wait behind other
      // messages, and keys typed meanwhile would go to the disabled owner.
      if (s->focusOnMap) XSetInputFocus(m_display, s->xid, RevertToParent, CurrentTime);
      QueueInput(s, WM_SHOWWINDOW, 1, 0, CurrentTime);
      break;
    case UnmapNotify:
      s->mapped = false;
      QueueInput(s, WM_SHOWWINDOW, 0, 0, CurrentTime);
      break;
    case PropertyNotify: {
      const Atom changed = event.xproperty.atom;
      // A window without a frame to drag keeps its one size.
      if (changed == GetAtom("_NET_WM_STATE") && !s->popUp && !s->child && (s->style & WS_THICKFRAME) == 0) {
        RefuseSizeStates(m_display, s->xid);
      }
      if (s->child || (changed != GetAtom("WM_STATE") && changed != GetAtom("_NET_WM_STATE"))) break;
      // Minimised by the window manager (its button, a task bar, a
      // pager): the window is iconic as when the program minimised it,
      // and what it draws only for the eye stops until it comes back.
      const bool minimised = MinimisedByWindowManager(s->xid);
      if (minimised == s->iconic || (!minimised && !s->mapped)) break;
      s->iconic = minimised;
      if (minimised) s->style |= WS_MINIMIZE;
      else s->style &= ~WS_MINIMIZE;
      QueueInput(s, WM_SHOWWINDOW, minimised ? 0 : 1, 0, CurrentTime);
      break;
    }
    case FocusIn:
    case FocusOut: {
      const XFocusChangeEvent& f = event.xfocus;
      // While a pop-up holds the keyboard, focus changes still happen (the
      // window manager carries out a click's activation, a task bar's
      // switch) and reach the pop-up only as NotifyWhileGrabbed.  Focus
      // that comes to one of our windows (the click that opened the menu
      // also activating its window) leaves the pop-up open; focus that goes
      // to another program ends it, as a click elsewhere does.
      if (f.mode == NotifyWhileGrabbed) ClosePopUpIfFocusLeft();
      if (f.mode == NotifyGrab || f.mode == NotifyUngrab || f.detail == NotifyPointer ||
          f.detail == NotifyInferior) {
        break;
      }
      const uintptr_t active = event.type == FocusIn ? 1 : 0;
      if (s->child) {
        if (active) m_focusedChild = s->xid;
        else if (m_focusedChild == s->xid) m_focusedChild = 0;
      }
      QueueInput(s, WM_NCACTIVATE, active, 0, CurrentTime);
      QueueInput(s, WM_ACTIVATE, active, 0, CurrentTime);
      QueueInput(s, active ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, CurrentTime);
      break;
    }
    case ClientMessage:
      if (event.xclient.message_type == GetAtom("WM_PROTOCOLS") &&
          static_cast<Atom>(event.xclient.data.l[0]) == GetAtom("WM_DELETE_WINDOW")) {
        // The window manager's close (Alt+F4, the task bar) is the user's
        // request, not yet the end: the window decides, and by default it
        // becomes a posted WM_CLOSE (a modal loop's zero result).
        Message m{s->handle, WM_SYSCOMMAND, SC_CLOSE, 0, 0, m_modifiers, true};
        m_ready.push_back(m);
      }
      break;
    default:
      break;
  }
}

bool WindowSystem::QueueDueWork() {
  const Clock::time_point now = Clock::now();
  bool queued = false;
  for (Window* window : AllWindows()) {
    Window::State* s = window->GetState();
    for (auto& [id, timer] : s->timers) {
      if (timer.due <= now) {
        timer.due = std::max(timer.due + timer.interval, now);
        m_ready.push_back(Message{s->handle, WM_TIMER, id, 0, 0, m_modifiers, false});
        queued = true;
      }
    }
    if (s->trackHover && s->hoverDue != Clock::time_point{} && s->hoverDue <= now) {
      s->trackHover = false;
      m_ready.push_back(Message{s->handle, WM_MOUSEHOVER, 0, MakeLParam(s->hoverPoint.x, s->hoverPoint.y), 0,
                                m_modifiers, false});
      queued = true;
    }
    std::scoped_lock lock(s->paintMutex);
    if (s->paintPending && s->mapped && s->lastPaint + kPaintInterval <= now) {
      s->paintPending = false;
      const Rect& u = s->update;
      s->painting = {std::max(u.left, 0), std::max(u.top, 0), std::min(u.right, ToLogical(s->rect.Width())),
                     std::min(u.bottom, ToLogical(s->rect.Height()))};
      s->update = Rect{};
      if (s->painting.IsEmpty()) continue;
      s->lastPaint = now;
      m_ready.push_back(Message{s->handle, WM_PAINT, 0, 0, 0, m_modifiers, false});
      queued = true;
    }
  }
  return queued;
}

int WindowSystem::MillisecondsToNextDeadline() {
  const Clock::time_point now = Clock::now();
  Clock::time_point next = Clock::time_point::max();
  for (Window* window : AllWindows()) {
    Window::State* s = window->GetState();
    for (auto& [id, timer] : s->timers) next = std::min(next, timer.due);
    if (s->trackHover && s->hoverDue != Clock::time_point{}) next = std::min(next, s->hoverDue);
    std::scoped_lock lock(s->paintMutex);
    if (s->paintPending && s->mapped) next = std::min(next, s->lastPaint + kPaintInterval);
  }
  if (next == Clock::time_point::max()) return -1;
  if (next <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

bool WindowSystem::GetMessage(Message& out, int timeoutMs) {
  const Clock::time_point deadline =
      timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (m_ready.empty()) {
      DrainPosted();
      DrainX();
    }
    // Timers, hover and paints come only when no input or posted message is
    // waiting, so they never hold input up.
    if (m_ready.empty()) QueueDueWork();
    if (!m_ready.empty()) {
      out = m_ready.front();
      m_ready.pop_front();
      RouteKeyToWish(out);
      TakeInputState(out);
      return true;
    }
    int wait = MillisecondsToNextDeadline();
    if (timeoutMs >= 0) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return false;
      const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
      wait = wait < 0 ? left : std::min(wait, left);
    }
    pollfd fds[2];
    int count = 0;
    if (m_display) {
      Flush();
      // Flushing also reads what the server has sent: an event read here
      // sits in Xlib's queue, where poll does not see it, and would wait
      // for the next timer or post.
      if (XQLength(m_display) > 0) continue;
      fds[count++] = {ConnectionNumber(m_display), POLLIN, 0};
    }
    const int wake = count;
    if (m_wakeFd >= 0) fds[count++] = {m_wakeFd, POLLIN, 0};
    // The wake-up counter is read only when it was written: a timer or the
    // server wakes the loop far more often, and a read that finds nothing
    // is a system call for nothing.
    const int woken = poll(fds, count, wait);
    if (m_display && woken > 0 && fds[0].revents) m_xReadable = true;
    if (woken > 0 && m_wakeFd >= 0 && (fds[wake].revents & POLLIN)) {
      uint64_t value;
      [[maybe_unused]] ssize_t n = read(m_wakeFd, &value, sizeof value);
    }
  }
}

namespace {

// The top-level window a window shows in: a child's owner, up the chain.
const Window::State* TopLevelOf(const Window::State* s) {
  while (s->child && s->owner && s->owner->Exists()) s = s->owner->GetState();
  return s;
}

// Whether `inner` is a child window shown inside `outer` (at any depth).
bool ShowsInside(const Window::State* inner, const Window::State* outer) {
  while (inner->child && inner->owner && inner->owner->Exists()) {
    inner = inner->owner->GetState();
    if (inner == outer) return true;
  }
  return false;
}

}  // namespace

void WindowSystem::RouteKeyToWish(Message& m) {
  if (m.posted || !IsKeyboardMessage(m.message) || m_keyboardWish == 0 || m.window == m_keyboardWish) return;
  Window* wish = Find(m_keyboardWish);
  Window* reached = Find(m.window);
  if (!wish || !reached) return;
  const Window::State* w = wish->GetState();
  // A hidden or disabled window takes no keys; its wish has lapsed.
  if (!(w->style & WS_VISIBLE) || !w->AcceptsInput() || w->destroying) return;
  // Only keys the wish could have missed move: those the window around it
  // (or, for a pop-up, its owner's window) got while it waited for the
  // keyboard, and those a child got after it was hidden.  A shown child
  // that has the focus keeps its keys.
  const Window::State* r = reached->GetState();
  const bool hiddenChild = r->child && !(r->style & WS_VISIBLE);
  const bool popUpOfIt = w->popUp && !w->child && w->owner && w->owner->Exists() &&
                         TopLevelOf(w->owner->GetState()) == TopLevelOf(r);
  if (!ShowsInside(w, r) && !popUpOfIt && !(hiddenChild && TopLevelOf(w) == TopLevelOf(r))) return;
  m.window = m_keyboardWish;
}

bool WindowSystem::KeyReachesWindow(const Message& m) {
  if (m.posted || m.sidedKey == 0) return true;
  const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
    m_keyPressedIn.erase(m.sidedKey);
    return true;
  }
  if (!down && m.message != WM_CHAR) return true;
  const bool repeat = (m.lParam & (static_cast<intptr_t>(1) << 30)) != 0;
  if (!repeat) {
    if (down) m_keyPressedIn[m.sidedKey] = m.window;
    return true;
  }
  const auto pressed = m_keyPressedIn.find(m.sidedKey);
  return pressed == m_keyPressedIn.end() || pressed->second == m.window;
}

intptr_t WindowSystem::Dispatch(const Message& message) {
  if (!KeyReachesWindow(message)) return 0;
  Window* window = Find(message.window);
  if (!window) return 0;
  if (message.message == WM_TOOLKIT_RUNWORK) {
    RunWork(message.window);
    return 0;
  }
  Window::State* s = window->GetState();
  if (!s->AcceptsInput() && IsInputMessage(message.message)) return 0;
  if (s->handler) return s->handler->OnWindowMessage(*window, message);
  return window->DefaultProc(message);
}

Cursor WindowSystem::CursorFor(const std::wstring& name) {
  auto found = m_cursors.find(name);
  if (found != m_cursors.end()) return found->second;
  static const std::pair<const wchar_t*, unsigned> kShapes[] = {
      {L"arrow", XC_left_ptr},          {L"wait", XC_watch}, {L"cross", XC_crosshair},
      {L"sizewe", XC_sb_h_double_arrow}, {L"sizens", XC_sb_v_double_arrow},
      {L"hand", XC_hand2},              {L"help", XC_question_arrow}};
  for (const auto& [shapeName, shape] : kShapes) {
    if (name == shapeName) {
      const Cursor cursor = XCreateFontCursor(m_display, shape);
      m_cursors.emplace(name, cursor);
      return cursor;
    }
  }
  return None;
}

bool WindowSystem::WindowManagerRuns() {
  if (!m_display) return false;
  // A window manager owns the selection WM_S<screen> while it runs; the
  // root's _NET_SUPPORTED stays behind after it has gone.
  const std::string name = "WM_S" + std::to_string(DefaultScreen(m_display));
  return XGetSelectionOwner(m_display, GetAtom(name.c_str())) != None;
}

bool WindowSystem::MinimisedByWindowManager(::Window window) {
  const auto read = [&](Atom property, Atom type, const std::function<bool(const unsigned char*, unsigned long)>& holds) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool result = false;
    if (XGetWindowProperty(m_display, window, property, 0, 64, False, type, &actual, &format, &count, &after,
                           &data) == Success && data && format == 32) {
      result = holds(data, count);
    }
    if (data) XFree(data);
    return result;
  };
  const Atom wmState = GetAtom("WM_STATE");
  const bool iconic = read(wmState, wmState, [](const unsigned char* data, unsigned long count) {
    return count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
  });
  if (iconic) return true;
  const Atom hidden = GetAtom("_NET_WM_STATE_HIDDEN");
  return read(GetAtom("_NET_WM_STATE"), XA_ATOM, [&](const unsigned char* data, unsigned long count) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    return std::find(atoms, atoms + count, hidden) != atoms + count;
  });
}

bool WindowSystem::WindowManagerMoves() {
  if (!WindowManagerRuns()) return false;
  const ::Window root = DefaultRootWindow(m_display);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool supported = false;
  if (XGetWindowProperty(m_display, root, GetAtom("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success && data) {
    const Atom wanted = GetAtom("_NET_WM_MOVERESIZE");
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    supported = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data) XFree(data);
  return supported;
}

void WindowSystem::BeginSelfDrag(Window::State* s, Point screenPoint) {
  s->dragging = true;
  s->dragOffset = {screenPoint.x - s->rect.left, screenPoint.y - s->rect.top};
  XGrabPointer(m_display, s->xid, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
               None, None, CurrentTime);
}

void WindowSystem::RequestWindowManagerMove(Window::State* s, Point screenPoint, bool cancel) {
  constexpr long kMove = 8;
  constexpr long kCancel = 11;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = s->xid;
  e.xclient.message_type = GetAtom("_NET_WM_MOVERESIZE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = screenPoint.x;
  e.xclient.data.l[1] = screenPoint.y;
  e.xclient.data.l[2] = cancel ? kCancel : kMove;
  e.xclient.data.l[3] = 1;  // with the left button
  e.xclient.data.l[4] = 1;  // asked by an application
  XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(m_display);
  s->moveRequested = !cancel;
}

bool OpenDisplay() { return WindowSystem::Get().Open(); }
bool HasDisplay() { return WindowSystem::Get().IsOpen(); }
std::string DisplayFailure() { return g_openFailure; }

int RunMessageLoop() {
  WindowSystem& system = WindowSystem::Get();
  Message m;
  while (system.GetMessage(m, -1)) {
    if (m.message == WM_QUIT) return static_cast<int>(m.wParam);
    system.Dispatch(m);
  }
  return 0;
}

void PostQuitMessage(int exitCode) { WindowSystem::Get().PostQuit(exitCode); }

bool PumpMessages(int timeoutMs) {
  WindowSystem& system = WindowSystem::Get();
  Message m;
  bool any = false;
  int wait = timeoutMs;
  while (system.GetMessage(m, wait)) {
    any = true;
    wait = 0;
    if (m.message == WM_QUIT) {
      // Not ours to end: leave it for the loop that owns the thread.
      system.Post(m);
      break;
    }
    system.Dispatch(m);
  }
  return any;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Message m{window, message, wParam, lParam, 0, WindowSystem::Get().Modifiers(), false};
  return WindowSystem::Get().Dispatch(m);
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return WindowSystem::Get().Post(Message{window, message, wParam, lParam, 0, 0, true});
}

void PostToUi(WindowHandle window, std::function<void()> work) {
  WindowSystem::Get().PostWork(window, std::move(work));
}

Window* WindowFromHandle(WindowHandle window) { return WindowSystem::Get().Find(window); }

std::vector<WindowHandle> FindWindowsByTitle(const std::wstring& title) {
  std::vector<WindowHandle> found;
  for (Window* window : WindowSystem::Get().AllWindows()) {
    if (window->GetTitle() == title) found.push_back(window->GetHandle());
  }
  return found;
}

int CloseWindowsByTitle(const std::wstring& title) {
  const std::vector<WindowHandle> windows = FindWindowsByTitle(title);
  for (WindowHandle window : windows) PostMessage(window, WM_CLOSE, 0, 0);
  return static_cast<int>(windows.size());
}

uint64_t InputEventsRead() { return WindowSystem::Get().InputEventsRead(); }

uint64_t KeyEventsRead() { return WindowSystem::Get().KeyEventsRead(); }

bool HasKeyboardFocus(WindowHandle window) {
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  if (!d || window == 0) return false;
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // A child window holds the focus on behalf of its top-level one.
  for (Window::State* s = system.FindByXid(focus); s; s = s->owner ? s->owner->GetState() : nullptr) {
    if (s->handle == window) return true;
    if (!s->child) break;
  }
  return false;
}

bool IsOnScreen(WindowHandle window) {
  Window* found = WindowSystem::Get().Find(window);
  return found && found->GetState()->mapped;
}

bool RepaintPending() {
  for (Window* window : WindowSystem::Get().AllWindows()) {
    Window::State* s = window->GetState();
    std::scoped_lock lock(s->paintMutex);
    if (s->paintPending && s->mapped) return true;
  }
  return false;
}

void SyncWithServer() {
  if (Display* d = WindowSystem::Get().GetDisplay()) XSync(d, False);
}

bool IsKeyDown(int virtualKey) { return WindowSystem::Get().IsKeyDown(virtualKey); }
unsigned GetModifierState() { return WindowSystem::Get().Modifiers(); }

bool HasWindowManager() {
  WindowSystem& system = WindowSystem::Get();
  return system.Open() && system.WindowManagerRuns();
}

bool HasCompositor() {
  WindowSystem& system = WindowSystem::Get();
  if (!system.Open()) return false;
  Display* d = system.GetDisplay();
  // A compositing manager owns the selection _NET_WM_CM_S<screen>.
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
  return XGetSelectionOwner(d, system.GetAtom(name.c_str())) != None;
}

// Windows are placed in logical pixels, so the area is given in them too.
Rect GetWorkArea() { return RectToLogical(PhysicalWorkArea()); }

Rect PhysicalWorkArea() {
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  if (!d) return {};
  Rect area{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), system.GetAtom("_NET_WORKAREA"), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success && data && count >= 4 && format == 32) {
    const long* v = reinterpret_cast<const long*>(data);
    if (v[2] > 0 && v[3] > 0) area = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                                      static_cast<int>(v[1] + v[3])};
  }
  if (data) XFree(data);
  return area;
}

Point GetCursorPos() {
  Display* d = WindowSystem::Get().GetDisplay();
  if (!d) return {};
  ::Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return {PointToLogical(rx), PointToLogical(ry)};
}

int PointToLogical(int physical) {
  return static_cast<int>(std::floor(physical / GetUiScale()));
}

Rect RectToLogical(const Rect& r) {
  const double scale = GetUiScale();
  return {static_cast<int>(std::floor(r.left / scale)), static_cast<int>(std::floor(r.top / scale)),
          static_cast<int>(std::ceil(r.right / scale)), static_cast<int>(std::ceil(r.bottom / scale))};
}

Rect RectToPhysical(const Rect& r) {
  const double scale = GetUiScale();
  // Products such as 7 x 1.5 are exact in binary, so an edge on a pixel
  // boundary stays there.
  return {static_cast<int>(std::floor(r.left * scale)), static_cast<int>(std::floor(r.top * scale)),
          static_cast<int>(std::ceil(r.right * scale)), static_cast<int>(std::ceil(r.bottom * scale))};
}

}  // namespace platform
