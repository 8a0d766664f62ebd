// The screen light's capture on X11: the root window into a shared-memory
// image (or a plain XGetImage where shared memory cannot be attached).  The
// image is made again when the root window changes size, because reading a
// root smaller than the image is an X error; the size comes from the root's
// configure events, so a capture costs one round trip to the server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

#include "platform/ScreenCapture.h"

namespace platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

// A shared-memory image attached to the server; detached and freed in the
// destructor.
class SharedImage {
 public:
  SharedImage(Display* display, Visual* visual, int depth, int width, int height) : m_display(display) {
    m_info.shmid = -1;
    m_image.reset(XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_info,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height)));
    if (!m_image) return;
    m_info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(m_image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (m_info.shmid < 0) return;
    void* memory = shmat(m_info.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) return;
    m_info.shmaddr = m_image->data = static_cast<char*>(memory);
    m_info.readOnly = False;
    m_attached = XShmAttach(display, &m_info) && XSync(display, False);
  }
  ~SharedImage() {
    if (m_attached) {
      XShmDetach(m_display, &m_info);
      XSync(m_display, False);
    }
    if (m_info.shmaddr) shmdt(m_info.shmaddr);
    if (m_info.shmid >= 0) shmctl(m_info.shmid, IPC_RMID, nullptr);
    // The pixels belong to the shared segment, not to Xlib.
    if (m_image) m_image->data = nullptr;
  }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  bool Usable() const { return m_attached; }
  XImage* Image() const { return m_image.get(); }

 private:
  Display* m_display;
  XShmSegmentInfo m_info{};
  ImageHandle m_image;
  bool m_attached = false;
};

class XScreenCapture final : public ScreenCapture {
 public:
  XScreenCapture(DisplayHandle connection, bool sharedMemory)
      : m_display(std::move(connection)), m_sharedMemory(sharedMemory) {
    int opcode = 0, event = 0, error = 0;
    m_xwayland = XQueryExtension(m_display.get(), "XWAYLAND", &opcode, &event, &error);
    Display* display = m_display.get();
    m_root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, m_root, &attributes);
    m_visual = attributes.visual;
    m_depth = attributes.depth;
    m_rootWidth = attributes.width;
    m_rootHeight = attributes.height;
    XSelectInput(display, m_root, StructureNotifyMask);
  }

  bool Capture(ScreenPixels& pixels) override {
    Display* display = m_display.get();
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ConfigureNotify && event.xconfigure.window == m_root) {
        m_rootWidth = event.xconfigure.width;
        m_rootHeight = event.xconfigure.height;
      }
    }
    XImage* image = nullptr;
    if (m_sharedMemory) {
      if (!m_shared || m_width != m_rootWidth || m_height != m_rootHeight) {
        m_shared.reset();
        m_shared = std::make_unique<SharedImage>(display, m_visual, m_depth, m_rootWidth, m_rootHeight);
        m_width = m_rootWidth;
        m_height = m_rootHeight;
        if (!m_shared->Usable()) {
          m_shared.reset();
          m_sharedMemory = false;
        }
      }
      if (m_shared && XShmGetImage(display, m_root, m_shared->Image(), 0, 0, AllPlanes)) image = m_shared->Image();
    }
    if (!m_sharedMemory) {
      m_plain.reset(XGetImage(display, m_root, 0, 0, static_cast<unsigned>(m_rootWidth),
                              static_cast<unsigned>(m_rootHeight), AllPlanes, ZPixmap));
      image = m_plain.get();
    }
    if (!image || image->bits_per_pixel != 32 || image->red_mask != 0xFF0000 || image->blue_mask != 0xFF) {
      return false;
    }
    pixels.pixels = reinterpret_cast<const std::uint32_t*>(image->data);
    pixels.width = image->width;
    pixels.height = image->height;
    pixels.stride = image->bytes_per_line / 4;
    return true;
  }

  bool IsXWayland() const override { return m_xwayland; }

 private:
  DisplayHandle m_display;
  bool m_sharedMemory;
  bool m_xwayland = false;
  Window m_root = 0;
  Visual* m_visual = nullptr;
  int m_depth = 0;
  int m_rootWidth = 0;
  int m_rootHeight = 0;
  std::unique_ptr<SharedImage> m_shared;
  ImageHandle m_plain;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace

std::unique_ptr<ScreenCapture> ScreenCapture::Open(const std::string& displayName) {
  const char* name = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
  if (!name || !*name) return nullptr;
  DisplayHandle display(XOpenDisplay(name));
  if (!display) return nullptr;
  // Shared memory needs a server on this machine.
  const bool sharedMemory = XShmQueryExtension(display.get()) && std::strchr(name, ':') == name;
  return std::make_unique<XScreenCapture>(std::move(display), sharedMemory);
}

}  // namespace platform
