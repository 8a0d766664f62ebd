#pragma once
// Pictures of the whole screen for the screen light.  On X11 the root
// window is read through shared memory (XShm), or with a plain image request
// where the server is not on this machine.  The capture keeps a connection
// to the X server of its own, used only by the thread that opened it.  On a
// Wayland desktop the desktop portal's screen cast hands the frames over
// PipeWire (OpenPortalScreenCapture).
//
// Thread rules: one thread, the one that called Open, for the object's life.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct ScreenPixels {
  const std::uint32_t* pixels = nullptr;  // one 32-bit word per pixel
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
  // Where each channel sits in the word: X11 gives 0x00RRGGBB, a screen
  // cast may give its channels in another order.
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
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
  // The picture's source has gone for good (a screen cast's stream or
  // session ended); every later Capture fails.
  virtual bool Ended() const { return false; }
};

// A Wayland session: the desktop's screen is read through its portal.
bool WaylandSession();

enum class PortalCaptureResult {
  Opened,
  Refused,      // the user said no to the desktop's question
  Unavailable,  // no session bus, no portal with a screen cast, no PipeWire
  GivenUp,      // the caller gave up waiting
};

struct PortalCaptureOptions {
  // The token the portal gave last time, so that it does not ask again.
  std::string restoreToken;
  // Receives the token to keep for the next time.
  std::function<void(const std::string&)> keepToken;
  // Asked now and then while the desktop's question is open.
  std::function<bool()> giveUp;
};

// One monitor of the desktop, cursor hidden, through the portal's
// ScreenCast and PipeWire.  Null unless `result` is Opened.  The session
// ends (and the desktop's sharing indicator goes) with the object.
std::unique_ptr<ScreenCapture> OpenPortalScreenCapture(const PortalCaptureOptions& options,
                                                       PortalCaptureResult& result);

}  // namespace platform
