#include "platform/UiScale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/linux/ui/WindowSystem.h"

namespace platform {

namespace {

std::atomic<double> g_scale{1.0};

// A positive number and nothing else, as the environment gives it.
std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

// Quarter steps: a scale of 1.3 would put every other line of a picture
// on a pixel boundary and the rest between two.
double Clamp(double scale) {
  const double stepped = std::round(scale * 4.0) / 4.0;
  return std::clamp(stepped, kMinUiScale, kMaxUiScale);
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<double> XftDpiFromResources(const std::string& resources) {
  std::istringstream lines(resources);
  std::string line;
  std::optional<double> dpi;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The resource may be named loosely ("*dpi" applies to Xft too), but the
    // full name is what desktops write; later lines win as in xrdb.
    const std::string name = Trim(line.substr(0, colon));
    if (name != "Xft.dpi" && name != "Xft*dpi" && name != "*Xft.dpi") continue;
    if (const auto value = ParseNumber(Trim(line.substr(colon + 1)))) dpi = value;
  }
  return dpi;
}

double ChooseUiScale(const UiScaleSources& sources) {
  if (sources.chosenPercent > 0) return Clamp(sources.chosenPercent / 100.0);
  if (const auto gdk = ParseNumber(sources.gdkScale)) return Clamp(*gdk);
  if (const auto qt = ParseNumber(sources.qtScaleFactor)) return Clamp(*qt);
  if (const auto dpi = XftDpiFromResources(sources.resources)) return Clamp(*dpi / 96.0);
  return 1.0;
}

UiScaleSources CurrentUiScaleSources(int chosenPercent) {
  UiScaleSources sources;
  sources.chosenPercent = chosenPercent;
  if (const char* gdk = std::getenv("GDK_SCALE")) sources.gdkScale = gdk;
  if (const char* qt = std::getenv("QT_SCALE_FACTOR")) sources.qtScaleFactor = qt;
  WindowSystem& system = WindowSystem::Get();
  if (system.Open()) {
    // The property as it is now, not as Xlib read it when the display was
    // opened: a desktop may set it after the session starts.
    Display* d = system.GetDisplay();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, RootWindow(d, 0), XInternAtom(d, "RESOURCE_MANAGER", False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 8) {
      sources.resources.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
  }
  return sources;
}

double FittingUiScale(double wanted, int logicalWidth, int logicalHeight, int areaWidth, int areaHeight) {
  double scale = Clamp(wanted);
  while (scale > kMinUiScale && (std::lround(logicalWidth * scale) > areaWidth ||
                                 std::lround(logicalHeight * scale) > areaHeight)) {
    scale -= 0.25;
  }
  return std::max(scale, kMinUiScale);
}

bool FitsWorkArea(double scale, int logicalWidth, int logicalHeight) {
  const Rect area = PhysicalWorkArea();
  if (area.IsEmpty()) return true;
  return std::lround(logicalWidth * scale) <= area.Width() && std::lround(logicalHeight * scale) <= area.Height();
}

double StartUiScale(int chosenPercent, int logicalWidth, int logicalHeight) {
  const double wanted = ChooseUiScale(CurrentUiScaleSources(chosenPercent));
  if (chosenPercent > 0) return wanted;
  const Rect area = PhysicalWorkArea();
  if (area.IsEmpty()) return wanted;
  return FittingUiScale(wanted, logicalWidth, logicalHeight, area.Width(), area.Height());
}

double GetUiScale() { return g_scale.load(); }
void SetUiScale(double scale) { g_scale.store(std::isfinite(scale) ? Clamp(scale) : 1.0); }

int ToPhysical(int logical) { return static_cast<int>(std::lround(logical * GetUiScale())); }
int ToLogical(int physical) { return static_cast<int>(std::lround(physical / GetUiScale())); }

}  // namespace platform
