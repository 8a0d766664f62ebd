#include "platform/Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "platform/UiScale.h"
#include "platform/linux/ui/WindowSystem.h"

namespace platform {

namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | PropertyChangeMask;

// The window manager's client-message to add or remove a state.
void SendNetWmState(Display* d, ::Window xid, bool add, Atom state) {
  WindowSystem& system = WindowSystem::Get();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = system.GetAtom("_NET_WM_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = add ? 1 : 0;
  e.xclient.data.l[1] = static_cast<long>(state);
  e.xclient.data.l[3] = 1;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// EWMH's type for the window.
const char* WindowTypeName(const Window::State* s) {
  switch (s->kind) {
    case WindowKind::Menu: return "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    case WindowKind::DropDown: return "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU";
    case WindowKind::Tooltip: return "_NET_WM_WINDOW_TYPE_TOOLTIP";
    case WindowKind::Normal: break;
  }
  if (s->owner && !s->popUp && !s->child) return "_NET_WM_WINDOW_TYPE_DIALOG";
  return (s->exStyle & WS_EX_TOOLWINDOW) ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_NORMAL";
}

// Whether the user may change the window's size (a frame to drag, maximise).
bool Resizable(const Window::State* s) { return (s->style & WS_THICKFRAME) != 0; }

// The position and size the window manager is asked to keep.  A window
// laid out for one size gets that size as both its least and its largest,
// so that the window manager offers neither resizing nor maximising: it
// would show the window's picture in a frame of another size.
// `place` is in physical pixels on the screen.
void ApplyNormalHints(const Window::State* s, const Rect& place) {
  if (s->popUp || s->child) return;
  XSizeHints hints{};
  hints.flags = PPosition | USPosition;
  hints.x = place.left;
  hints.y = place.top;
  if (!Resizable(s)) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = place.Width();
    hints.min_height = hints.max_height = place.Height();
  }
  XSetWMNormalHints(WindowSystem::Get().GetDisplay(), s->xid, &hints);
}

// Window-manager hints that follow the style: frame (Motif), stacking and type.
void ApplyHints(Window::State* s) {
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  // Motif hints: flags (functions, decorations), functions, decorations,
  // input mode, status.  Functions: resize 2, move 4, minimise 8, maximise
  // 16, close 32.
  const long functions = 4 | 8 | 32 | (Resizable(s) ? 2 | 16 : 0);
  const long motif[5] = {1 | 2, functions, (s->style & WS_CAPTION) == WS_CAPTION ? 1 : 0, 0, 0};
  const Atom motifAtom = system.GetAtom("_MOTIF_WM_HINTS");
  XChangeProperty(d, s->xid, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
  std::vector<Atom> states;
  if (s->exStyle & WS_EX_TOPMOST) states.push_back(system.GetAtom("_NET_WM_STATE_ABOVE"));
  // Only the main window belongs in the task bar and the pager.
  if ((s->exStyle & WS_EX_TOOLWINDOW) || s->owner || s->popUp) {
    states.push_back(system.GetAtom("_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(system.GetAtom("_NET_WM_STATE_SKIP_PAGER"));
  }
  if (s->modal) states.push_back(system.GetAtom("_NET_WM_STATE_MODAL"));
  XChangeProperty(d, s->xid, system.GetAtom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  const Atom type = system.GetAtom(WindowTypeName(s));
  XChangeProperty(d, s->xid, system.GetAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
}

// The name the desktop shows: the title of a window without an owner, the
// caption (or the owner's name) of a dialog, none for a pop-up or a child,
// which no window list shows.
std::wstring ShownName(const Window::State* s) {
  if (s->popUp || s->child) return {};
  if (!s->owner) return s->title;
  if (!s->caption.empty()) return s->caption;
  return s->owner->Exists() ? ShownName(s->owner->GetState()) : std::wstring();
}

void ApplyNames(const Window::State* s) {
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  const std::string name = ToUtf8(ShownName(s));
  if (name.empty()) {
    XDeleteProperty(d, s->xid, system.GetAtom("_NET_WM_NAME"));
    XDeleteProperty(d, s->xid, XA_WM_NAME);
  } else {
    XChangeProperty(d, s->xid, system.GetAtom("_NET_WM_NAME"), system.GetAtom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.c_str()), static_cast<int>(name.size()));
    XStoreName(d, s->xid, name.c_str());
  }
  // The program's own name for the window stays its role, which tells the
  // desktop (and a script) which of the program's windows it is.
  const std::string role = ToUtf8(s->title);
  XChangeProperty(d, s->xid, system.GetAtom("WM_WINDOW_ROLE"), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(role.c_str()), static_cast<int>(role.size()));
}

// The window holding the pointer grab (one per display).
WindowHandle& CaptureHolder() {
  static WindowHandle holder = 0;
  return holder;
}

}  // namespace

Window::Window(WindowHandler* handler) : m_state(std::make_unique<State>()) {
  m_state->handler = handler;
  m_state->self = this;
}

Window::~Window() { Destroy(); }

bool Window::Create(const WindowCreateParams& params) {
  if (Exists()) return true;
  WindowSystem& system = WindowSystem::Get();
  if (!system.Open()) return false;
  Display* d = system.GetDisplay();
  State* s = m_state.get();
  const int screen = DefaultScreen(d);
  s->owner = params.owner;
  s->style = params.style;
  s->exStyle = params.exStyle;
  s->title = params.title;
  s->caption = params.caption;
  s->kind = params.kind;
  s->popUp = params.popUp;
  s->visual = DefaultVisual(d, screen);
  s->depth = DefaultDepth(d, screen);
  s->layered = false;
  XSetWindowAttributes attrs{};
  unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixel;
  attrs.event_mask = kEventMask;
  attrs.border_pixel = 0;
  attrs.background_pixel = 0;
  if (params.exStyle & WS_EX_LAYERED) {
    // Per-pixel alpha needs a 32-bit visual (and a compositor to blend it);
    // without one the window shows the same pixels opaque.
    XVisualInfo info;
    if (XMatchVisualInfo(d, screen, 32, TrueColor, &info)) {
      s->visual = info.visual;
      s->depth = 32;
      s->layered = true;
      s->colormap = XCreateColormap(d, RootWindow(d, screen), s->visual, AllocNone);
      attrs.colormap = s->colormap;
      mask |= CWColormap;
    }
  }
  if (params.popUp) {
    attrs.override_redirect = True;
    mask |= CWOverrideRedirect;
  }
  // The caller speaks logical pixels; the server gets physical ones.
  const int logicalWidth = std::max(1, params.rect.Width());
  const int logicalHeight = std::max(1, params.rect.Height());
  const int width = std::max(1, ToPhysical(logicalWidth));
  const int height = std::max(1, ToPhysical(logicalHeight));
  const int x = ToPhysical(params.rect.left);
  const int y = ToPhysical(params.rect.top);
  s->child = params.child && params.owner && params.owner->Exists();
  ::Window parent = RootWindow(d, screen);
  Rect screenRect{x, y, x + width, y + height};
  if (s->child) {
    parent = params.owner->GetState()->xid;
    // Its own visual may differ from a layered owner's, so it brings its
    // own colour map.
    attrs.colormap = DefaultColormap(d, screen);
    mask |= CWColormap;
    const Rect& ownerRect = params.owner->GetState()->rect;
    screenRect = {ownerRect.left + x, ownerRect.top + y, ownerRect.left + x + width, ownerRect.top + y + height};
  }
  s->xid = XCreateWindow(d, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, s->depth,
                         InputOutput, s->visual, mask, &attrs);
  if (!s->xid) return false;
  s->handle = static_cast<WindowHandle>(s->xid);
  s->rect = {screenRect.left, screenRect.top, screenRect.left + width, screenRect.top + height};
  s->gc = XCreateGC(d, s->xid, 0, nullptr);
  s->fillGc = XCreateGC(d, s->xid, 0, nullptr);
  if (params.exStyle & WS_EX_TRANSPARENT) {
    // An empty input shape: presses and moves go to what lies below.
    XShapeCombineRectangles(d, s->xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  }
  if (system.GetInputMethod()) {
    s->inputContext = XCreateIC(system.GetInputMethod(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                XNClientWindow, s->xid, XNFocusWindow, s->xid, nullptr);
  }
  Atom protocols[] = {system.GetAtom("WM_DELETE_WINDOW")};
  XSetWMProtocols(d, s->xid, protocols, 1);
  // The class and the process name the program, so that whoever follows the
  // window in front (our own profile switching too) knows it as Kestrel.
  char instanceName[] = "kestrel";
  char className[] = "Kestrel";
  XClassHint classHint{instanceName, className};
  XSetClassHint(d, s->xid, &classHint);
  system.NameProcessOf(s->xid);
  if (params.owner && params.owner->Exists() && !s->child) {
    XSetTransientForHint(d, s->xid, params.owner->GetState()->xid);
  }
  // The window manager keeps the position and size we ask for.
  ApplyNormalHints(s, s->rect);
  ApplyHints(s);
  SetTitle(params.title);
  s->enabled = (params.style & WS_DISABLED) == 0;
  system.Register(s);
  SendMessage(WM_CREATE, 0, 0);
  // The first size and position are reported as the window is made, so a
  // handler lays itself out before it is first shown.
  if (Exists()) SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(logicalWidth, logicalHeight));
  if (Exists()) SendMessage(WM_MOVE, 0, MakeLParam(params.rect.left, params.rect.top));
  if (Exists() && (s->style & WS_VISIBLE) && !params.showLater) Show(SW_SHOW);
  return Exists();
}

void Window::Destroy() {
  State* s = m_state.get();
  if (!s->xid || s->destroying) return;
  s->destroying = true;
  WindowSystem& system = WindowSystem::Get();
  // Work posted for the window points at what its handler takes down from
  // WM_DESTROY on; none of it runs from here, also not from a loop that
  // runs while the window goes.
  system.RevokeWork(s->handle);
  SendMessage(WM_DESTROY, 0, 0);
  Display* d = system.GetDisplay();
  ReleaseInput();
  if (HasCapture()) ReleaseCapture();
  s->timers.clear();
  ReleaseShared();
  if (s->child && s->owner && s->owner->Exists()) {
    // A focused child would hand the focus to its owner with no way back
    // further: when the owner goes too, the keyboard would be left with no
    // window at all.  The owner takes it now, with the usual revert.
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == s->xid) XSetInputFocus(d, s->owner->GetState()->xid, RevertToParent, CurrentTime);
  }
  if (s->inputContext) XDestroyIC(s->inputContext);
  s->inputContext = nullptr;
  if (s->gc) XFreeGC(d, s->gc);
  if (s->fillGc) XFreeGC(d, s->fillGc);
  XDestroyWindow(d, s->xid);
  if (s->colormap) XFreeColormap(d, s->colormap);
  XFlush(d);
  const WindowHandle handle = s->handle;
  WindowHandler* handler = s->handler;
  system.Unregister(s);
  s->gc = nullptr;
  s->fillGc = nullptr;
  s->colormap = 0;
  s->xid = 0;
  s->mapped = false;
  s->destroying = false;
  // The handler hears of the end last; it may delete this Window from here.
  if (handler) {
    Message m{handle, WM_NCDESTROY, 0, 0, 0, system.Modifiers(), false};
    handler->OnWindowMessage(*this, m);
  }
}

bool Window::Exists() const { return m_state->xid != 0; }
WindowHandle Window::GetHandle() const { return m_state->handle; }
void Window::SetHandler(WindowHandler* handler) { m_state->handler = handler; }
WindowHandler* Window::GetHandler() const { return m_state->handler; }
Window* Window::GetOwner() const { return m_state->owner; }

namespace {

// The state the window manager gives the window when it is next mapped.
void SetInitialState(Display* d, ::Window xid, int state) {
  XWMHints* hints = XGetWMHints(d, xid);
  XWMHints fresh{};
  XWMHints* use = hints ? hints : &fresh;
  use->flags |= StateHint;
  use->initial_state = state;
  XSetWMHints(d, xid, use);
  if (hints) XFree(hints);
}

}  // namespace

void Window::Show(int command) {
  State* s = m_state.get();
  if (!Exists()) return;
  Display* d = WindowSystem::Get().GetDisplay();
  switch (command) {
    case SW_HIDE:
      XUnmapWindow(d, s->xid);
      s->style &= ~WS_VISIBLE;
      WindowSystem::Get().ForgetKeyboardWish(s->handle);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      s->iconic = true;
      s->style |= WS_MINIMIZE;
      if (command == SW_MINIMIZE && !WindowSystem::Get().WindowManagerRuns()) {
        // Nothing would iconify it: left mapped it would stay on the screen
        // marked minimised and never be painted again.  Withdrawn, it comes
        // back with the next show.
        XUnmapWindow(d, s->xid);
      } else if (s->mapped || (s->style & WS_VISIBLE)) {
        XIconifyWindow(d, s->xid, DefaultScreen(d));
      } else {
        // A window that was never shown cannot be iconified; it is mapped
        // asking the window manager to start it as an icon.
        SetInitialState(d, s->xid, IconicState);
        s->style |= WS_VISIBLE;
        XMapWindow(d, s->xid);
      }
      break;
    default:
      if (s->iconic) SetInitialState(d, s->xid, NormalState);
      s->iconic = false;
      s->style &= ~WS_MINIMIZE;
      s->style |= WS_VISIBLE;
      if (!s->shownOnce) PaintBeforeFirstMap();
      s->shownOnce = true;
      if (command == SW_SHOWNOACTIVATE || command == SW_SHOWNA || s->popUp) {
        XMapWindow(d, s->xid);
      } else {
        XMapRaised(d, s->xid);
      }
      break;
  }
  XFlush(d);
}

void Window::PaintBeforeFirstMap() {
  State* s = m_state.get();
  // A child shows inside its owner, which paints around it anyway.
  if (s->child || !s->handler) return;
  {
    // Everything asked for so far is in this paint.
    std::scoped_lock lock(s->paintMutex);
    s->painting = {0, 0, s->rect.Width(), s->rect.Height()};
    s->update = Rect{};
    s->paintPending = false;
  }
  s->paintingFirstPicture = true;
  SendMessage(WM_PAINT, 0, 0);
  s->paintingFirstPicture = false;
}

void Window::PresentAsBackground(const uint8_t* pixels, int stride, int width, int height) {
  State* s = m_state.get();
  Display* d = WindowSystem::Get().GetDisplay();
  XImage* image = XCreateImage(d, s->visual, static_cast<unsigned>(s->depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, stride);
  if (!image) return;
  const Pixmap picture =
      XCreatePixmap(d, s->xid, static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(s->depth));
  XPutImage(d, picture, s->gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  image->data = nullptr;
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(d, s->xid, picture);
  // The window holds the server's reference from here.
  XFreePixmap(d, picture);
  s->backgroundPicture = true;
}

bool Window::IsVisible() const { return Exists() && (m_state->style & WS_VISIBLE) && !m_state->iconic; }
bool Window::IsIconic() const { return Exists() && m_state->iconic; }
bool Window::IsOnScreen() const { return IsVisible() && m_state->mapped; }

void Window::Enable(bool enable) {
  if (!Exists() || m_state->enabled == enable) return;
  m_state->enabled = enable;
  if (enable) m_state->style &= ~WS_DISABLED;
  else m_state->style |= WS_DISABLED;
  if (!enable && HasCapture()) ReleaseCapture();
  SendMessage(WM_ENABLE, enable ? 1 : 0, 0);
}

bool Window::IsEnabled() const { return Exists() && m_state->AcceptsInput(); }
uint32_t Window::GetStyle() const { return Exists() ? m_state->style : 0; }
uint32_t Window::GetExStyle() const { return Exists() ? m_state->exStyle : 0; }

void Window::ModifyStyle(uint32_t remove, uint32_t add) {
  if (!Exists()) return;
  m_state->style = (m_state->style & ~remove) | add;
  ApplyNormalHints(m_state.get(), m_state->rect);
  ApplyHints(m_state.get());
}

void Window::ModifyExStyle(uint32_t remove, uint32_t add) {
  if (!Exists()) return;
  const bool wasTopmost = m_state->exStyle & WS_EX_TOPMOST;
  m_state->exStyle = (m_state->exStyle & ~remove) | add;
  const bool topmost = m_state->exStyle & WS_EX_TOPMOST;
  if (wasTopmost != topmost) SetTopmost(topmost);
  ApplyHints(m_state.get());
}

bool Window::IsLayered() const { return Exists() && m_state->layered; }

double Window::GetScale() const { return GetUiScale(); }

void Window::Move(const Rect& logical) {
  if (!Exists()) return;
  const int x = ToPhysical(logical.left);
  const int y = ToPhysical(logical.top);
  const int width = std::max(1, ToPhysical(std::max(1, logical.Width())));
  const int height = std::max(1, ToPhysical(std::max(1, logical.Height())));
  if (m_state->child && m_state->owner) {
    // The server reports no move of a child that only follows its owner, so
    // its screen place is kept here.
    const Rect& ownerRect = m_state->owner->GetState()->rect;
    m_state->rect = {ownerRect.left + x, ownerRect.top + y, ownerRect.left + x + width, ownerRect.top + y + height};
  }
  // The fixed size and the asked-for place reach the window manager
  // before the move, which it would otherwise hold to the old size.
  if (!m_state->child) ApplyNormalHints(m_state.get(), {x, y, x + width, y + height});
  XMoveResizeWindow(WindowSystem::Get().GetDisplay(), m_state->xid, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(WindowSystem::Get().GetDisplay());
}

// The size is converted on its own rather than from both edges, so a window
// keeps the logical size it was given wherever it stands.
Rect Window::GetWindowRect() const {
  if (!Exists()) return {};
  const Rect& r = m_state->rect;
  const int left = ToLogical(r.left);
  const int top = ToLogical(r.top);
  return {left, top, left + ToLogical(r.Width()), top + ToLogical(r.Height())};
}

Rect Window::GetClientRect() const {
  if (!Exists()) return {};
  return {0, 0, ToLogical(m_state->rect.Width()), ToLogical(m_state->rect.Height())};
}

Point Window::ClientToScreen(Point p) const {
  return {p.x + ToLogical(m_state->rect.left), p.y + ToLogical(m_state->rect.top)};
}
Point Window::ScreenToClient(Point p) const {
  return {p.x - ToLogical(m_state->rect.left), p.y - ToLogical(m_state->rect.top)};
}

void Window::CenterWindow(const Window* reference) {
  if (!Exists()) return;
  const Window* on = reference ? reference : m_state->owner;
  const Rect work = GetWorkArea();
  const Rect area = (on && on->Exists() && on->IsVisible() && !on->IsIconic()) ? on->GetWindowRect() : work;
  const Rect me = GetWindowRect();
  int x = area.left + (area.Width() - me.Width()) / 2;
  int y = area.top + (area.Height() - me.Height()) / 2;
  // Keep it inside the work area: right and bottom edges first, then left
  // and top, so a window larger than the area shows its top-left corner.
  if (x + me.Width() > work.right) x = work.right - me.Width();
  if (y + me.Height() > work.bottom) y = work.bottom - me.Height();
  x = std::max(x, work.left);
  y = std::max(y, work.top);
  Move({x, y, x + me.Width(), y + me.Height()});
  const Rect placed = RectToPhysical({x, y, x + me.Width(), y + me.Height()});
  m_state->rect = {placed.left, placed.top, placed.left + m_state->rect.Width(), placed.top + m_state->rect.Height()};
}

void Window::BringToTop() {
  if (!Exists()) return;
  XRaiseWindow(WindowSystem::Get().GetDisplay(), m_state->xid);
  XFlush(WindowSystem::Get().GetDisplay());
}

namespace {
// The window's ancestor just below the root: the window manager's frame
// when it has one.
::Window TopLevelOf(Display* d, ::Window xid) {
  ::Window current = xid;
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, current, &root, &parent, &children, &count)) return current;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

// The window's pixel for an opaque colour 0xRRGGBB: the visual's channels
// take the colour's top bits, and the bits of none of them (the alpha of a
// 32-bit visual) are all set.
unsigned long PixelOf(const Window::State* s, uint32_t rgb) {
  const Visual* v = s->visual;
  if (!v) return rgb;
  const auto channel = [](unsigned long mask, uint32_t value) -> unsigned long {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) ++bits;
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
  };
  const unsigned long colours = v->red_mask | v->green_mask | v->blue_mask;
  const unsigned long all = s->depth >= 32 ? 0xFFFFFFFFul : (1ul << s->depth) - 1;
  return channel(v->red_mask, (rgb >> 16) & 0xFF) | channel(v->green_mask, (rgb >> 8) & 0xFF) |
         channel(v->blue_mask, rgb & 0xFF) | (all & ~colours);
}

// A part of an image of width x height, cut to the image.
Rect ClipToImage(const Rect& part, int width, int height) {
  return {std::max(0, part.left), std::max(0, part.top), std::min(width, part.right), std::min(height, part.bottom)};
}
}  // namespace

void Window::PlaceBelow(const Window& other) {
  if (!Exists() || !other.Exists()) return;
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  XWindowChanges changes{};
  changes.sibling = TopLevelOf(d, other.m_state->xid);
  changes.stack_mode = Below;
  const ::Window self = TopLevelOf(d, m_state->xid);
  // A sibling that is not one (a window manager between) is refused by the
  // server; the order then stays as it was.
  system.CheckedCall([&] { XConfigureWindow(d, self, CWSibling | CWStackMode, &changes); });
}

void Window::SetTopmost(bool topmost) {
  if (!Exists()) return;
  if (topmost) m_state->exStyle |= WS_EX_TOPMOST;
  else m_state->exStyle &= ~WS_EX_TOPMOST;
  Display* d = WindowSystem::Get().GetDisplay();
  if (m_state->mapped) SendNetWmState(d, m_state->xid, topmost, WindowSystem::Get().GetAtom("_NET_WM_STATE_ABOVE"));
  else ApplyHints(m_state.get());
  if (topmost) XRaiseWindow(d, m_state->xid);
  XFlush(d);
}

void Window::SetTitle(const std::wstring& title) {
  if (!Exists()) return;
  m_state->title = title;
  ApplyNames(m_state.get());
}

std::wstring Window::GetShownName() const { return ShownName(m_state.get()); }

void Window::SetCaption(const std::wstring& caption) {
  if (!Exists()) return;
  m_state->caption = caption;
  ApplyNames(m_state.get());
}

std::wstring Window::GetTitle() const { return Exists() ? m_state->title : std::wstring(); }

void Window::SetIcon(const uint32_t* pixels, int width, int height) {
  if (!Exists() || !pixels || width <= 0 || height <= 0) return;
  std::vector<long> data;
  data.reserve(2 + static_cast<size_t>(width) * height);
  data.push_back(width);
  data.push_back(height);
  for (int i = 0; i < width * height; ++i) data.push_back(static_cast<long>(pixels[i]));
  WindowSystem& system = WindowSystem::Get();
  XChangeProperty(system.GetDisplay(), m_state->xid, system.GetAtom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void Window::Invalidate(const Rect* rect) {
  // Any thread may get here, so nothing of the window's geometry is read:
  // the loop clips the rectangle to the client area when it paints.
  constexpr int kEverything = 1 << 20;
  State* s = m_state.get();
  {
    std::scoped_lock lock(s->paintMutex);
    const Rect r = rect ? *rect : Rect{0, 0, kEverything, kEverything};
    if (r.IsEmpty()) return;
    if (s->update.IsEmpty()) {
      s->update = r;
    } else {
      s->update = {std::min(s->update.left, r.left), std::min(s->update.top, r.top),
                   std::max(s->update.right, r.right), std::max(s->update.bottom, r.bottom)};
    }
    if (s->paintPending) return;
    s->paintPending = true;
  }
  WindowSystem::Get().Wake();
}

Rect Window::GetUpdateRect() const {
  std::scoped_lock lock(m_state->paintMutex);
  return m_state->painting;
}

uint64_t Window::PresentCount() const { return m_state ? m_state->presents : 0; }

void Window::Present(const uint8_t* pixels, int stride, int width, int height, const Rect& dirty) {
  PresentParts(pixels, stride, width, height, &dirty, 1);
}

void Window::PresentParts(const uint8_t* pixels, int stride, int width, int height, const Rect* parts,
                          size_t count) {
  PresentParts(pixels, stride, width, height, parts, count, nullptr, 0);
}

void Window::PresentParts(const uint8_t* pixels, int stride, int width, int height, const Rect* parts,
                          size_t count, const SolidFill* fills, size_t fillCount) {
  if (!Exists() || !pixels || width <= 0 || height <= 0 || (!parts && count) || (!fills && fillCount)) return;
  Display* d = WindowSystem::Get().GetDisplay();
  State* s = m_state.get();
  ++s->presents;
  if (s->paintingFirstPicture) {
    // The image holds the filled colours too.
    PresentAsBackground(pixels, stride, width, height);
    return;
  }
  if (s->backgroundPicture) {
    // A newer picture is on the screen: the server need not keep the first
    // one, and an area uncovered later is painted by us, not from a stale
    // background.
    XSetWindowBackgroundPixmap(d, s->xid, None);
    s->backgroundPicture = false;
  }
  if (fillCount) {
    // One request a colour: neighbouring fills of the same colour go
    // together.  The fills and the parts do not overlap, so their order
    // does not matter.
    std::vector<XRectangle>& rects = s->fillRects;
    for (size_t i = 0; i < fillCount;) {
      rects.clear();
      const uint32_t rgb = fills[i].rgb & 0xFFFFFF;
      for (; i < fillCount && (fills[i].rgb & 0xFFFFFF) == rgb; ++i) {
        const Rect r = ClipToImage(fills[i].rect, width, height);
        if (r.IsEmpty()) continue;
        rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.Width()),
                         static_cast<unsigned short>(r.Height())});
      }
      if (rects.empty()) continue;
      XSetForeground(d, s->fillGc, PixelOf(s, rgb));
      XFillRectangles(d, s->xid, s->fillGc, rects.data(), static_cast<int>(rects.size()));
    }
    if (!count) {
      WindowSystem::Get().Flush();
      return;
    }
  }
  // The parts come in logical pixels, the image in physical ones.
  std::vector<Rect>& physical = s->physicalParts;
  physical.assign(parts, parts + count);
  for (Rect& part : physical) part = RectToPhysical(part);
  parts = physical.data();
  if (PresentShared(pixels, stride, width, height, parts, count)) return;
  // The image only borrows the caller's pixels for the duration of the call.
  XImage* image = XCreateImage(d, s->visual, static_cast<unsigned>(s->depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, stride);
  if (!image) return;
  for (size_t i = 0; i < count; ++i) {
    const Rect r = ClipToImage(parts[i], width, height);
    if (r.IsEmpty()) continue;
    XPutImage(d, s->xid, s->gc, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
              static_cast<unsigned>(r.Height()));
  }
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(d);
}

bool Window::MakeShared(int width, int height) {
  WindowSystem& system = WindowSystem::Get();
  State* s = m_state.get();
  if (!system.HasShm() || s->shmFailed) return false;
  Display* d = system.GetDisplay();
  if (s->shmImage && (s->shmImage->width != width || s->shmImage->height != height)) ReleaseShared();
  if (s->shmImage) return true;
  XImage* image = XShmCreateImage(d, s->visual, static_cast<unsigned>(s->depth), ZPixmap, nullptr, &s->shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image || image->bits_per_pixel != 32) {
    if (image) XDestroyImage(image);
    s->shmFailed = true;
    return false;
  }
  s->shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (s->shm.shmid < 0) {
    XDestroyImage(image);
    s->shmFailed = true;
    return false;
  }
  s->shm.shmaddr = image->data = static_cast<char*>(shmat(s->shm.shmid, nullptr, 0));
  s->shm.readOnly = False;
  const bool attached = image->data != reinterpret_cast<char*>(-1) &&
                        system.CheckedCall([&] { XShmAttach(d, &s->shm); });
  // Marked for removal now: it goes when both sides have detached.
  shmctl(s->shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
    image->data = nullptr;
    XDestroyImage(image);
    s->shmFailed = true;
    return false;
  }
  s->shmImage = image;
  return true;
}

uint8_t* Window::ImageMemory(int width, int height, int& stride) {
  if (!Exists() || width <= 0 || height <= 0 || !MakeShared(width, height)) return nullptr;
  stride = m_state->shmImage->bytes_per_line;
  return reinterpret_cast<uint8_t*>(m_state->shmImage->data);
}

bool Window::PresentShared(const uint8_t* pixels, int stride, int width, int height, const Rect* parts,
                           size_t count) {
  State* s = m_state.get();
  if (!MakeShared(width, height)) return false;
  Display* d = WindowSystem::Get().GetDisplay();
  XImage* image = s->shmImage;
  // Pixels painted into the window image itself need no copy; others are
  // copied into it, which waits for the server to have read what it holds.
  const bool own = pixels == reinterpret_cast<const uint8_t*>(image->data);
  if (!own) AwaitImageRead();
  size_t last = count;
  for (size_t i = 0; i < count; ++i) {
    if (!ClipToImage(parts[i], width, height).IsEmpty()) last = i;
  }
  for (size_t i = 0; i < count; ++i) {
    const Rect r = ClipToImage(parts[i], width, height);
    if (r.IsEmpty()) continue;
    const size_t rowBytes = static_cast<size_t>(r.Width()) * 4;
    for (int y = r.top; y < r.bottom && !own; ++y) {
      std::memcpy(image->data + static_cast<size_t>(y) * image->bytes_per_line + static_cast<size_t>(r.left) * 4,
                  pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * 4, rowBytes);
    }
    // The server takes requests in order, so the completion of the last put
    // tells that it has read the image for all of them.  The event is only
    // looked for when the image is next written, a frame later, when it
    // has long come: the wait costs no round trip.
    XShmPutImage(d, s->xid, s->gc, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                 static_cast<unsigned>(r.Height()), i == last ? True : False);
  }
  if (last < count) {
    ++s->shmPutsAwaited;
    WindowSystem::Get().Flush();
  }
  return true;
}

bool Window::AwaitImageRead() {
  if (!Exists() || m_state->shmPutsRead >= m_state->shmPutsAwaited) return true;
  return WindowSystem::Get().AwaitShmCompletion(m_state.get(), std::chrono::seconds(2));
}

uint64_t Window::ImagePutsUnread() const {
  return m_state ? m_state->shmPutsAwaited - m_state->shmPutsRead : 0;
}

void Window::ReleaseShared() {
  State* s = m_state.get();
  if (!s->shmImage) return;
  Display* d = WindowSystem::Get().GetDisplay();
  XShmDetach(d, &s->shm);
  XSync(d, False);
  // Every put of the old image is read now; its completions must not count
  // for puts of the next one.
  XEvent event;
  while (XCheckTypedWindowEvent(d, s->xid, XShmGetEventBase(d) + ShmCompletion, &event)) {
  }
  s->shmPutsRead = s->shmPutsAwaited;
  shmdt(s->shm.shmaddr);
  s->shmImage->data = nullptr;
  XDestroyImage(s->shmImage);
  s->shmImage = nullptr;
}

bool Window::CaptureContents(std::vector<uint32_t>& pixels, int& width, int& height) const {
  if (!Exists()) return false;
  Display* d = WindowSystem::Get().GetDisplay();
  XSync(d, False);
  width = m_state->rect.Width();
  height = m_state->rect.Height();
  XImage* image = XGetImage(d, m_state->xid, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels[static_cast<size_t>(y) * width + x] =
          m_state->depth == 32 ? static_cast<uint32_t>(p) : (0xFF000000u | static_cast<uint32_t>(p & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return true;
}

void Window::SetCapture() {
  if (!Exists()) return;
  if (m_state->inputGrab) {
    // The pop-up's grab already brings every pointer event here.
    CaptureHolder() = m_state->handle;
    return;
  }
  XGrabPointer(WindowSystem::Get().GetDisplay(), m_state->xid, True,
               ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None, None,
               CurrentTime);
  CaptureHolder() = m_state->handle;
}

void Window::ReleaseCapture() {
  if (CaptureHolder() != m_state->handle) return;
  CaptureHolder() = 0;
  if (m_state->inputGrab) return;
  if (WindowSystem::Get().IsOpen()) XUngrabPointer(WindowSystem::Get().GetDisplay(), CurrentTime);
}

bool Window::HasCapture() const { return Exists() && CaptureHolder() == m_state->handle; }

bool Window::GrabInput() {
  if (!Exists() || !(m_state->style & WS_VISIBLE)) return false;
  Display* d = WindowSystem::Get().GetDisplay();
  constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  // A window just mapped may not be viewable yet: the server answers
  // GrabNotViewable until it is, so ask again for a short while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    XSync(d, False);
    const int pointer = XGrabPointer(d, m_state->xid, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                                     None, CurrentTime);
    if (pointer == GrabSuccess) {
      if (XGrabKeyboard(d, m_state->xid, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
        XUngrabPointer(d, CurrentTime);
      } else {
        m_state->inputGrab = true;
        XFlush(d);
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void Window::ReleaseInput() {
  if (!m_state->inputGrab) return;
  m_state->inputGrab = false;
  if (CaptureHolder() == m_state->handle) CaptureHolder() = 0;
  if (!WindowSystem::Get().IsOpen()) return;
  Display* d = WindowSystem::Get().GetDisplay();
  XUngrabKeyboard(d, CurrentTime);
  XUngrabPointer(d, CurrentTime);
  XFlush(d);
}

bool Window::HasInputGrab() const { return Exists() && m_state->inputGrab; }

void Window::SetFocus() {
  if (!Exists()) return;
  WindowSystem::Get().WantKeyboard(m_state->handle);
  if (!m_state->mapped) return;
  XSetInputFocus(WindowSystem::Get().GetDisplay(), m_state->xid, RevertToParent, CurrentTime);
}

bool Window::SetCursor(const std::wstring& name) {
  if (!Exists()) return false;
  const Cursor cursor = WindowSystem::Get().CursorFor(name);
  if (cursor == None) return false;
  XDefineCursor(WindowSystem::Get().GetDisplay(), m_state->xid, cursor);
  return true;
}

void Window::TrackMouse() {
  m_state->trackLeave = true;
  if (!m_state->trackHover) {
    m_state->trackHover = true;
    m_state->hoverDue = Clock::now() + std::chrono::milliseconds(kHoverTimeMs);
  }
}

void Window::StartWindowDrag(Point screenPoint) {
  if (!Exists()) return;
  WindowSystem& system = WindowSystem::Get();
  ReleaseCapture();
  screenPoint = {ToPhysical(screenPoint.x), ToPhysical(screenPoint.y)};
  if (!system.WindowManagerMoves()) {
    system.BeginSelfDrag(m_state.get(), screenPoint);
    return;
  }
  // The request waits for the pointer to move with the button held: sent
  // for a press already released (a click, a double click), it would have
  // the window manager move the window with the pointer until the next
  // click.  Until then the press's own grab keeps the motion coming here.
  m_state->moveArmed = true;
  m_state->movePressPoint = screenPoint;
}

bool Window::SetTimer(uintptr_t id, unsigned elapseMs) {
  if (!Exists()) return false;
  const auto interval = std::chrono::milliseconds(std::max(1u, elapseMs));
  m_state->timers[id] = {interval, Clock::now() + interval};
  WindowSystem::Get().Wake();
  return true;
}

bool Window::KillTimer(uintptr_t id) { return m_state->timers.erase(id) != 0; }

intptr_t Window::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!Exists()) return 0;
  return platform::SendMessage(m_state->handle, message, wParam, lParam);
}

void Window::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const WindowHandle handle = m_state->handle;
  if (handle) platform::PostMessage(handle, message, wParam, lParam);
}

intptr_t Window::DefaultProc(const Message& message) {
  if (message.message == WM_CLOSE) Destroy();
  // The window manager's close is a posted WM_CLOSE unless the window
  // handles it itself.
  if (message.message == WM_SYSCOMMAND && message.wParam == SC_CLOSE) PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

int Window::RunModal(int showCommand) {
  if (!Exists()) return -1;
  WindowSystem& system = WindowSystem::Get();
  const WindowHandle handle = m_state->handle;
  Window* owner = m_state->owner;
  const WindowHandle ownerHandle = owner ? owner->GetHandle() : 0;
  auto ownerAlive = [&]() { return ownerHandle && system.Find(ownerHandle) == owner; };
  const bool takesFocus = showCommand != SW_HIDE && showCommand != SW_SHOWNOACTIVATE && showCommand != SW_SHOWNA &&
                          !m_state->popUp;
  m_state->focusOnMap = takesFocus;
  if (owner && !m_state->popUp && !m_state->child && !m_state->mapped) {
    m_state->modal = true;
    ApplyHints(m_state.get());
  }
  Show(showCommand);
  // Already on screen (shown as it was made, its map event read): the
  // focus is given now.
  if (takesFocus && m_state->mapped) SetFocus();
  // The owner takes no input until this loop ends, whatever enables it
  // meanwhile; a loop inside this one hands it back to this loop, not to
  // the owner.
  bool holdsOwner = false;
  auto holdOwner = [&] {
    if (!ownerAlive()) return;
    holdsOwner = true;
    if (owner->GetState()->modalOwned++ == 0 && owner->HasCapture()) owner->ReleaseCapture();
  };
  auto releaseOwner = [&] {
    if (!holdsOwner) return;
    holdsOwner = false;
    system.PopModal(handle);
    if (!ownerAlive()) return;
    --owner->GetState()->modalOwned;
    // As it always has, the end of a dialog gives the owner its input back
    // (a write's wait dialog ends as the write does); a dialog still open
    // over it keeps holding it.
    owner->Enable(true);
    // The keyboard goes back to the window still waiting for an answer: an
    // outer dialog of the same owner, or the owner itself.
    if (Window* outer = system.InnermostModalOf(owner); outer && outer != this) outer->SetFocus();
    else owner->SetFocus();
  };
  holdOwner();
  system.PushModal(handle);
  int result = 0;
  bool quit = false;
  Message m;
  while (system.Find(handle) == this) {
    if (!system.GetMessage(m, -1)) continue;
    if (m.message == WM_QUIT) {
      quit = true;
      break;
    }
    if (m.window == handle && m.message == WM_CLOSE && m.posted) {
      result = static_cast<int>(m.wParam);
      // The owner comes back before this window goes, so focus returns to it.
      releaseOwner();
    }
    // Keys that still reach the held owner (typed before the focus moved
    // here) are meant for this window; the owner would drop them.
    if (ownerHandle && m.window == ownerHandle && !m.posted && IsKeyboardMessage(m.message) && ownerAlive() &&
        !owner->IsEnabled()) {
      m.window = handle;
      // The window may have given the keyboard to a field of its own.
      system.RouteKeyToWish(m);
    }
    if (!system.KeyReachesWindow(m)) continue;
    Window* target = system.Find(m.window);
    if (target && target->GetState()->handler &&
        target->GetState()->handler->PreTranslateMessage(*target, m)) {
      continue;
    }
    system.Dispatch(m);
  }
  if (system.Find(handle) == this) m_state->focusOnMap = false;
  system.PopModal(handle);
  releaseOwner();
  if (quit) system.PostQuit(static_cast<int>(m.wParam));
  return result;
}

}  // namespace platform
