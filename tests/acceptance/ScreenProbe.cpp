#include "ScreenProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include <X11/Xlib.h>

namespace {

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  ::pclose(pipe);
  return text;
}

// A text property of the window (UTF-8 or Latin-1 as stored), or empty.
std::string TextProperty(Display* d, ::Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

// Every viewable window under `parent` whose name or role matches.
void CollectShown(Display* d, ::Window parent, const std::regex& pattern, std::vector<ShownWindow>& found) {
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    const ::Window w = children[i];
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) continue;
    // The program's windows are known by their role (a message box and the
    // file question before it may show the same heading); other windows,
    // such as the tray icon, by their name.
    std::string name = TextProperty(d, w, "WM_WINDOW_ROLE");
    if (name.empty()) name = TextProperty(d, w, "_NET_WM_NAME");
    if (name.empty()) name = TextProperty(d, w, "WM_NAME");
    const bool matches = std::regex_match(name, pattern);
    if (matches && attributes.width > 0 && attributes.height > 0) {
      ShownWindow window;
      window.id = w;
      ::Window child = 0;
      XTranslateCoordinates(d, w, root, 0, 0, &window.x, &window.y, &child);
      window.width = attributes.width;
      window.height = attributes.height;
      found.push_back(window);
    }
    CollectShown(d, w, pattern, found);
  }
  if (children) XFree(children);
}

// Windows that go between two requests raise errors that mean nothing here.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::vector<ShownWindow> ShownWindows(const std::string& title) {
  std::vector<ShownWindow> windows;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return windows;
  const auto previous = XSetErrorHandler(IgnoreError);
  // Matched as xdotool's search matches names: the whole of it, in any
  // case.
  CollectShown(d, DefaultRootWindow(d), std::regex(title, std::regex::icase), windows);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return windows;
}

unsigned long FocusedWindow() {
  return std::strtoul(Output("xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 10);
}

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

int Brightness(uint32_t colour) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, static_cast<int>((colour >> shift) & 0xFF));
  return most;
}

ScreenProbe::ScreenProbe() : m_capture(platform::ScreenCapture::Open()) {}
ScreenProbe::~ScreenProbe() = default;

bool ScreenProbe::Capture() { return m_capture && m_capture->Capture(m_pixels); }

uint32_t ScreenProbe::At(int x, int y) const {
  if (!m_pixels.pixels || x < 0 || y < 0 || x >= m_pixels.width || y >= m_pixels.height) return 0;
  return m_pixels.pixels[static_cast<size_t>(y) * m_pixels.stride + x] & 0xFFFFFF;
}

int ScreenProbe::Count(int left, int top, int right, int bottom, const std::function<bool(uint32_t)>& test) const {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += test(At(x, y)) ? 1 : 0;
  }
  return count;
}

void SaveScreen(const std::string& path) {
  const std::string command = "import -window root '" + path + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not save %s\n", path.c_str());
}
