#pragma once
// What a user sees, read from outside the program: the shown top-level
// windows with a given name or role (read from the server, as any X client
// sees them) and the pixels of the whole screen (platform::ScreenCapture).
//
// Thread rules: the test's thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScreenCapture.h"

struct ShownWindow {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // screen coordinates
};

// The viewable windows whose role (WM_WINDOW_ROLE), or name where they have
// no role, is `title`: a regular expression matched whole, in any case.
std::vector<ShownWindow> ShownWindows(const std::string& title);
// The window that has the keyboard focus, or 0.
unsigned long FocusedWindow();

// 0x00RRGGBB colours are near when no channel differs by more than `tolerance`.
bool NearColour(uint32_t a, uint32_t b, int tolerance);
// The brightest channel of a colour (0-255).
int Brightness(uint32_t colour);

class ScreenProbe {
 public:
  ScreenProbe();
  ~ScreenProbe();
  // Reads the screen now; false when it cannot be read.
  bool Capture();
  // A pixel of the last capture (screen coordinates); 0 outside the screen.
  uint32_t At(int x, int y) const;
  // How many pixels of the rectangle [left, right) x [top, bottom) of the
  // last capture pass `test`.
  int Count(int left, int top, int right, int bottom, const std::function<bool(uint32_t)>& test) const;

 private:
  std::unique_ptr<platform::ScreenCapture> m_capture;
  platform::ScreenPixels m_pixels;
};

// Saves the whole screen as a PNG (for a failed journey's record).
void SaveScreen(const std::string& path);
