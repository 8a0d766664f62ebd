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

// The largest scale of at most `wanted` (and at least kMinUiScale), in
// quarter steps, at which a window of logicalWidth x logicalHeight fits an
// area of areaWidth x areaHeight physical pixels.  A scale the desktop
// asks for may be meant for a larger screen: the program's window must
// still show its close and minimise buttons.
double FittingUiScale(double wanted, int logicalWidth, int logicalHeight, int areaWidth, int areaHeight);
// Whether a window of logicalWidth x logicalHeight at `scale` fits the
// display's work area (_NET_WORKAREA, or the screen where no window
// manager gives one); true without a display.
bool FitsWorkArea(double scale, int logicalWidth, int logicalHeight);
// The scale to start with: the user's own choice as it is (the settings
// page warns of one that does not fit), otherwise the desktop's scale cut
// to one at which the window fits the work area.
double StartUiScale(int chosenPercent, int logicalWidth, int logicalHeight);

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
