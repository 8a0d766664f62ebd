#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/KeyCapture.h"
#include "platform/XKeyTable.h"
#include "platform/linux/ui/WindowSystem.h"

namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHolder = std::unique_ptr<Display, DisplayCloser>;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

constexpr unsigned kEvdevOffset = 8;

std::atomic<uint32_t> g_nextSerial{1};

// The capture's own connection holds the grab and receives the raw key
// events; its thread reads it and posts to the target.  The UI thread only
// opens it (so that the grab is in place when Start returns) and, after
// the thread has ended, releases the grab and closes it.
class XKeyCapture : public KeyCapture {
 public:
  XKeyCapture(DisplayHolder display, int xiOpcode, MessageTarget& target, uint32_t message, ::Window grabWindow)
      : m_display(std::move(display)),
        m_xiOpcode(xiOpcode),
        m_target(target),
        m_message(message),
        m_grabWindow(grabWindow),
        m_stop(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

  ~XKeyCapture() override {
    if (m_thread.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(m_stop.Get(), &one, sizeof one);
      m_thread.join();
    }
    if (m_exclusive) XUngrabKeyboard(m_display.get(), CurrentTime);
    // Closing the connection releases anything left; the sync makes sure the
    // server has done so before the caller goes on.
    XSync(m_display.get(), False);
  }

  bool IsExclusive() const override { return m_exclusive; }
  uint32_t Serial() const override { return m_serial; }

  bool Grab() {
    Display* d = m_display.get();
    // The grab window's own events tell this connection when the grab is
    // broken: the window unmapped or destroyed, the focus moved away.
    if (m_grabWindow != DefaultRootWindow(d)) XSelectInput(d, m_grabWindow, FocusChangeMask | StructureNotifyMask);
    const int status = XGrabKeyboard(d, m_grabWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    m_exclusive = status == GrabSuccess;
    return m_exclusive;
  }

  void Run() {
    m_thread = std::thread([this] { Loop(); });
  }

 private:
  void Loop() {
    Display* d = m_display.get();
    for (;;) {
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        Handle(event);
      }
      pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_stop.Get(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) return;
      if (fds[0].revents & (POLLERR | POLLHUP)) return;
    }
  }

  void Handle(XEvent& event) {
    Display* d = m_display.get();
    if (event.type == GenericEvent && event.xcookie.extension == m_xiOpcode && XGetEventData(d, &event.xcookie)) {
      const int type = event.xcookie.evtype;
      if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        const auto keycode = static_cast<unsigned>(raw->detail);
        const int virtualKey = VirtualKeyFromKeyPosition(keycode);
        if (virtualKey != 0) {
          const int scanCode = static_cast<int>(keycode - kEvdevOffset);
          m_target.PostMessage(m_message, type == XI_RawKeyPress ? WM_KEYDOWN : WM_KEYUP,
                               PackCapturedKey(virtualKey, scanCode, m_serial));
        }
      }
      XFreeEventData(d, &event.xcookie);
      return;
    }
    if (!m_exclusive || event.xany.window != m_grabWindow) return;
    bool lost = event.type == UnmapNotify || event.type == DestroyNotify;
    // NotifyWhileGrabbed: the focus moved to another window during the grab.
    // NotifyUngrab: the server ended the grab (the window stopped being
    // viewable).  The focus events of the grab's own start carry NotifyGrab.
    if (event.type == FocusOut || event.type == FocusIn) {
      lost = event.xfocus.mode == NotifyUngrab || (event.type == FocusOut && event.xfocus.mode == NotifyWhileGrabbed);
    }
    if (lost) {
      m_exclusive = false;
      XUngrabKeyboard(d, CurrentTime);
      XFlush(d);
      m_target.PostMessage(m_message, kKeyCaptureLost, PackCapturedKey(0, 0, m_serial));
    }
  }

  DisplayHolder m_display;
  int m_xiOpcode;
  MessageTarget& m_target;
  uint32_t m_message;
  ::Window m_grabWindow;
  FileDescriptor m_stop;
  std::atomic<bool> m_exclusive{false};
  const uint32_t m_serial = g_nextSerial.fetch_add(1) & 0xFFFFu;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<KeyCapture> StartKeyCapture(MessageTarget& target, uint32_t message, KeyCaptureMode mode,
                                            WindowHandle grabWindow) {
  WindowSystem& system = WindowSystem::Get();
  if (!system.Open()) return nullptr;
  DisplayHolder display(XOpenDisplay(DisplayString(system.GetDisplay())));
  if (!display) return nullptr;
  Display* d = display.get();
  // A program started while recording must not inherit the connection: it
  // would keep the grab alive after this process is gone.
  fcntl(ConnectionNumber(d), F_SETFD, fcntl(ConnectionNumber(d), F_GETFD) | FD_CLOEXEC);

  int opcode = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &firstEvent, &firstError)) return nullptr;
  // 2.1 delivers raw events to every client that asks, grab or no grab.
  int major = 2, minor = 2;
  if (XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) return nullptr;

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  const ::Window root = DefaultRootWindow(d);
  XISelectEvents(d, root, &mask, 1);

  const ::Window grab = grabWindow != 0 ? static_cast<::Window>(grabWindow) : root;
  auto capture = std::make_unique<XKeyCapture>(std::move(display), opcode, target, message, grab);
  if (mode == KeyCaptureMode::Exclusive && !capture->Grab() && grab != root) {
    // The window may not be viewable yet; the root window always is.
    capture.reset();
    return StartKeyCapture(target, message, mode, 0);
  }
  XSync(d, False);
  capture->Run();
  return capture;
}

}  // namespace platform
