#pragma once
// How many screen pixels one pixel of the program's drawing takes: the
// desktop's scale (1 on an ordinary screen, 2 on a 200 % screen).  Every
// window of the program lays itself out, draws and takes input in logical
// pixels; the window layer alone meets the screen's physical pixels, so
// no control ever sees the scale except to draw sharper.
//
// Which source wins: the user's own choice (the settings page) over the
// environment (GDK_SCALE, then QT_SCALE_FACTOR) over the X resource
// Xft.dpi (96 = 1).  Scales are kept between kMinUiScale and kMaxUiScale
// in quarter steps, so 120 dpi gives 1.25 and 144 dpi 1.5.
#include <optional>
#include <string>

namespace platform {

constexpr double kMinUiScale = 1.0;
constexpr double kMaxUiScale = 4.0;

struct UiScaleSources {
  int chosenPercent = 0;     // the stored choice; 0 = automatic
  std::string gdkScale;      // $GDK_SCALE, empty when unset
  std::string qtScaleFactor; // $QT_SCALE_FACTOR
  std::string resources;     // the X resource database (RESOURCE_MANAGER)
};

// The scale the sources give; 1 when none of them gives a usable one.
double ChooseUiScale(const UiScaleSources& sources);
// The Xft.dpi value of an X resource database text, when it has one.
std::optional<double> XftDpiFromResources(const std::string& resources);

// The sources of this process and display (opened if need be) with the
// stored choice given.
UiScaleSources CurrentUiScaleSources(int chosenPercent);

// The scale of the program's windows.  Set it before the first window is
// made: windows take it when they are created.
double GetUiScale();
void SetUiScale(double scale);

// A logical length in physical pixels, and back (rounded to the nearest).
int ToPhysical(int logical);
int ToLogical(int physical);

}  // namespace platform
