#include "platform/linux/ui/XEmbedTrayIcon.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "platform/linux/ui/TrayPicture.h"
#include "platform/linux/ui/WindowSystem.h"

namespace platform {

namespace {

// The tray protocol's numbers.
constexpr long kRequestDock = 0;
constexpr long kXEmbedMapped = 1;
// The size the window asks for; the tray gives it the size it wants.
constexpr int kRequestedSize = 22;
// The sizes the picture is drawn at.  Trays that size their icons from the
// size hints (trayer) give an icon without them one pixel.
constexpr int kSmallestSize = 16;
constexpr int kLargestSize = 64;

::Window SelectionOwner(Display* d) {
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
  return XGetSelectionOwner(d, WindowSystem::Get().GetAtom(name.c_str()));
}

// The visual the tray asks its icons to use, when it names one of depth 32
// (icons then paint with alpha and the tray blends them).
bool TrayArgbVisual(Display* d, ::Window manager, XVisualInfo& out) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (WindowSystem::Get().CheckedCall([&] {
        XGetWindowProperty(d, manager, WindowSystem::Get().GetAtom("_NET_SYSTEM_TRAY_VISUAL"), 0, 1, False,
                           XA_VISUALID, &type, &format, &count, &after, &data);
      }) &&
      data && format == 32 && count == 1) {
    XVisualInfo wanted{};
    wanted.visualid = static_cast<VisualID>(*reinterpret_cast<unsigned long*>(data));
    int matches = 0;
    if (XVisualInfo* info = XGetVisualInfo(d, VisualIDMask, &wanted, &matches)) {
      if (matches > 0 && info[0].depth == 32) {
        out = info[0];
        found = true;
      }
      XFree(info);
    }
  }
  if (data) XFree(data);
  return found;
}

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

std::unique_ptr<XEmbedTrayIcon> XEmbedTrayIcon::Create(const TrayIconOptions& options) {
  WindowSystem& system = WindowSystem::Get();
  if (!system.IsOpen()) return nullptr;
  const ::Window manager = SelectionOwner(system.GetDisplay());
  if (manager == None) return nullptr;
  std::unique_ptr<XEmbedTrayIcon> icon(new XEmbedTrayIcon(options));
  if (!icon->Dock(manager)) return nullptr;
  return icon;
}

XEmbedTrayIcon::XEmbedTrayIcon(const TrayIconOptions& options) : m_options(options) {}

XEmbedTrayIcon::~XEmbedTrayIcon() {
  WindowSystem& system = WindowSystem::Get();
  if (!system.IsOpen()) return;
  Display* d = system.GetDisplay();
  if (m_manager) {
    system.SetForeignHandler(m_manager, nullptr);
    // The manager may be gone already; a failed call only leaves a note.
    system.CheckedCall([&] { XSelectInput(d, m_manager, NoEventMask); });
  }
  if (m_window) {
    system.SetForeignHandler(m_window, nullptr);
    // The tray notices its client going and closes the gap.
    XDestroyWindow(d, m_window);
  }
  if (m_colormap) XFreeColormap(d, m_colormap);
  XFlush(d);
}

bool XEmbedTrayIcon::Dock(::Window manager) {
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  const int screen = DefaultScreen(d);
  const ::Window root = RootWindow(d, screen);

  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask |
                          EnterWindowMask | LeaveWindowMask;
  XVisualInfo argb{};
  if (TrayArgbVisual(d, manager, argb)) {
    m_argb = true;
    m_visual = argb.visual;
    m_depth = 32;
    m_colormap = XCreateColormap(d, root, m_visual, AllocNone);
    attributes.colormap = m_colormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    mask |= CWColormap | CWBackPixel | CWBorderPixel;
  } else {
    // The tray's own background shows through where the picture is clear.
    m_visual = DefaultVisual(d, screen);
    m_depth = DefaultDepth(d, screen);
    attributes.background_pixmap = ParentRelative;
    mask |= CWBackPixmap;
  }
  m_width = m_height = kRequestedSize;
  bool created = system.CheckedCall([&] {
    m_window = XCreateWindow(d, root, 0, 0, kRequestedSize, kRequestedSize, 0, m_depth, InputOutput, m_visual, mask,
                             &attributes);
  });
  if (!created || !m_window) {
    m_window = 0;
    return false;
  }
  system.SetForeignHandler(m_window, [this](XEvent& event) { OnIconEvent(event); });

  const std::string name = ToUtf8(m_options.name);
  SetTip(m_options.tip);
  SetSizeHints(kRequestedSize);
  std::string classHint = name + '\0' + name + '\0';
  XChangeProperty(d, m_window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(classHint.data()), static_cast<int>(classHint.size()));
  system.NameProcessOf(m_window);
  const long info[2] = {0, kXEmbedMapped};
  XChangeProperty(d, m_window, system.GetAtom("_XEMBED_INFO"), system.GetAtom("_XEMBED_INFO"), 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(info), 2);

  // Told when the manager goes, so that the owner can show its window.
  m_manager = manager;
  system.SetForeignHandler(m_manager, [this](XEvent& event) { OnManagerEvent(event); });
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = manager;
  request.xclient.message_type = system.GetAtom("_NET_SYSTEM_TRAY_OPCODE");
  request.xclient.format = 32;
  request.xclient.data.l[0] = CurrentTime;
  request.xclient.data.l[1] = kRequestDock;
  request.xclient.data.l[2] = static_cast<long>(m_window);
  const bool sent = system.CheckedCall([&] {
    XSelectInput(d, manager, StructureNotifyMask);
    XSendEvent(d, manager, False, NoEventMask, &request);
  });
  if (!sent) return false;
  m_shown = true;
  return true;
}

void XEmbedTrayIcon::SetSizeHints(int size) {
  if (size == m_hintedSize) return;
  m_hintedSize = size;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  // A square: trays that size an icon from its hints (trayer takes the
  // smallest size for the width and its own height for the height) make it
  // as wide as high.
  hints->flags = PMinSize | PBaseSize | PAspect;
  hints->min_width = hints->min_height = size;
  hints->base_width = hints->base_height = size;
  hints->min_aspect.x = hints->min_aspect.y = hints->max_aspect.x = hints->max_aspect.y = 1;
  XSetWMNormalHints(WindowSystem::Get().GetDisplay(), m_window, hints);
  XFree(hints);
}

void XEmbedTrayIcon::SetTip(const std::wstring& tip) {
  if (!m_window) return;
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  // Trays that name their icons (in a list, to a screen reader) take the
  // window's name.
  const std::string text = ToUtf8(tip);
  XChangeProperty(d, m_window, system.GetAtom("_NET_WM_NAME"), system.GetAtom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  XStoreName(d, m_window, text.c_str());
  XFlush(d);
}

void XEmbedTrayIcon::OnIconEvent(XEvent& event) {
  switch (event.type) {
    case EnterNotify:
      if (event.xcrossing.mode == NotifyNormal) Notify(WM_MOUSEHOVER);
      break;
    case LeaveNotify:
      if (event.xcrossing.mode == NotifyNormal) Notify(WM_MOUSELEAVE);
      break;
    case Expose:
      if (event.xexpose.count == 0) Paint();
      break;
    case ConfigureNotify:
      if (event.xconfigure.width != m_width || event.xconfigure.height != m_height) {
        m_width = event.xconfigure.width;
        m_height = event.xconfigure.height;
        // Given a strip of the tray's height (or width), ask for the square
        // of that size.
        if (m_width != m_height) SetSizeHints(std::clamp(std::max(m_width, m_height), kSmallestSize, kLargestSize));
        Paint();
      }
      break;
    case DestroyNotify:
      // Taken down with the tray's window.
      if (event.xdestroywindow.window == m_window) {
        WindowSystem::Get().SetForeignHandler(m_window, nullptr);
        m_window = 0;
        HostGone();
      }
      break;
    case ReparentNotify:
      // Back on the root window: the tray let go of it (it is closing).
      if (event.xreparent.parent == DefaultRootWindow(event.xany.display)) HostGone();
      break;
    case ButtonPress:
      if (event.xbutton.button == Button1) Notify(WM_LBUTTONDOWN);
      break;
    case ButtonRelease:
      if (event.xbutton.button == Button3) Notify(WM_RBUTTONUP);
      break;
    default:
      break;
  }
}

void XEmbedTrayIcon::OnManagerEvent(XEvent& event) {
  if (event.type == DestroyNotify && event.xdestroywindow.window == m_manager) HostGone();
}

void XEmbedTrayIcon::HostGone() {
  if (!m_shown.exchange(false)) return;
  WindowSystem& system = WindowSystem::Get();
  system.SetForeignHandler(m_manager, nullptr);
  // Left on the root window it would show as a small stray square.
  if (m_window) {
    XUnmapWindow(system.GetDisplay(), m_window);
    XFlush(system.GetDisplay());
  }
  Notify(kTrayHostGone);
}

void XEmbedTrayIcon::Notify(intptr_t what) { PostMessage(m_options.owner, m_options.callbackMessage, 0, what); }

TrayIconPlace XEmbedTrayIcon::Place() const {
  if (!m_window || !m_shown.load()) return {};
  Display* d = WindowSystem::Get().GetDisplay();
  int x = 0, y = 0;
  ::Window child;
  if (!XTranslateCoordinates(d, m_window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return {};
  return {x, y, m_width, m_height};
}

void XEmbedTrayIcon::Paint() {
  if (!m_window || m_width <= 0 || m_height <= 0) return;
  WindowSystem& system = WindowSystem::Get();
  Display* d = system.GetDisplay();
  const std::vector<uint32_t> picture =
      FitPicture(m_options.pixels, m_options.width, m_options.height, m_width, m_height);
  XImage* image = nullptr;
  if (!m_argb) {
    // What the tray shows behind us, to lay the picture over.
    XClearWindow(d, m_window);
    system.CheckedCall([&] { image = XGetImage(d, m_window, 0, 0, m_width, m_height, AllPlanes, ZPixmap); });
  }
  if (!image) {
    image = XCreateImage(d, m_visual, m_depth, ZPixmap, 0, nullptr, m_width, m_height, 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(calloc(static_cast<size_t>(image->bytes_per_line) * m_height, 1));
    if (!image->data) {
      XDestroyImage(image);
      return;
    }
  }
  const unsigned long rm = m_visual->red_mask, gm = m_visual->green_mask, bm = m_visual->blue_mask;
  const int rs = ShiftOf(rm), gs = ShiftOf(gm), bs = ShiftOf(bm);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      const uint32_t p = picture[static_cast<size_t>(y) * m_width + x];
      if (m_argb) {
        XPutPixel(image, x, y, p);
        continue;
      }
      // The picture is premultiplied: over = p + back * (1 - alpha).
      const unsigned alpha = p >> 24;
      const unsigned long back = XGetPixel(image, x, y);
      auto channel = [&](unsigned long m, int s, int from) {
        const unsigned maxValue = static_cast<unsigned>(m >> s);
        const unsigned b = maxValue ? static_cast<unsigned>((back & m) >> s) * 255 / maxValue : 0;
        const unsigned f = (p >> from) & 0xFF;
        const unsigned out = std::min(255u, f + b * (255 - alpha) / 255);
        return (static_cast<unsigned long>(out * maxValue / 255) << s) & m;
      };
      XPutPixel(image, x, y, channel(rm, rs, 16) | channel(gm, gs, 8) | channel(bm, bs, 0));
    }
  }
  GC gc = XCreateGC(d, m_window, 0, nullptr);
  XPutImage(d, m_window, gc, image, 0, 0, 0, 0, m_width, m_height);
  XFreeGC(d, gc);
  XDestroyImage(image);
  XFlush(d);
}

}  // namespace platform
