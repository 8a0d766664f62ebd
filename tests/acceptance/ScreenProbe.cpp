#include "ScreenProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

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

// The number after `label` in xwininfo's report, or -1.
int Field(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(report.c_str() + at + label.size());
}

}  // namespace

std::vector<ShownWindow> ShownWindows(const std::string& title) {
  std::vector<ShownWindow> windows;
  std::istringstream ids(Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
  for (unsigned long id; ids >> id;) {
    const std::string report = Output("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
    ShownWindow window;
    window.id = id;
    window.x = Field(report, "Absolute upper-left X:");
    window.y = Field(report, "Absolute upper-left Y:");
    window.width = Field(report, "Width:");
    window.height = Field(report, "Height:");
    // A window gone between the two commands reports nothing.
    if (window.width > 0 && window.height > 0) windows.push_back(window);
  }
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
