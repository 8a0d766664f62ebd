#pragma once
// Pictures of the whole screen for the screen light.  On X11 the root
// window is read through shared memory (XShm), or with a plain image request
// where the server is not on this machine.  The capture keeps a connection
// to the X server of its own, used only by the thread that opened it.
//
// Thread rules: one thread, the one that called Open, for the object's life.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct ScreenPixels {
  const std::uint32_t* pixels = nullptr;  // 0x00RRGGBB per pixel
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
};

class ScreenCapture {
 public:
  // `display` names the X display; empty for $DISPLAY.  Null when there is
  // no X server or its screen is not 24-bit true colour.
  static std::unique_ptr<ScreenCapture> Open(const std::string& display = {});

  virtual ~ScreenCapture() = default;
  // Reads the whole screen; `pixels` stays valid until the next call.
  // False when the screen could not be read.
  virtual bool Capture(ScreenPixels& pixels) = 0;
  // The X server is XWayland, whose root window shows nothing of the
  // Wayland desktop (it reads as black).
  virtual bool IsXWayland() const = 0;
};

}  // namespace platform
