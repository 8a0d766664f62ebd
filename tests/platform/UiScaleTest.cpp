// Which desktop scale the program takes: the stored choice over the
// environment over the X resource Xft.dpi, each only when it is usable.
#include <gtest/gtest.h>

#include "platform/UiScale.h"

TEST(UiScale, ChoiceOverEnvironmentOverXftDpi) {
  struct Case {
    const char* what;
    platform::UiScaleSources sources;
    double scale;
  };
  const Case cases[] = {
      {"nothing", {0, "", "", ""}, 1.0},
      {"choice wins", {150, "2", "1.25", "Xft.dpi:\t192\n"}, 1.5},
      {"GDK_SCALE over the rest", {0, "2", "1.5", "Xft.dpi:\t144\n"}, 2.0},
      {"QT_SCALE_FACTOR over Xft.dpi", {0, "", "1.5", "Xft.dpi:\t192\n"}, 1.5},
      {"Xft.dpi 144", {0, "", "", "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n"}, 1.5},
      {"Xft.dpi 192", {0, "", "", "Xft.dpi: 192"}, 2.0},
      {"Xft.dpi 120 in quarter steps", {0, "", "", "Xft.dpi:\t120\n"}, 1.25},
      {"the last of two lines", {0, "", "", "Xft.dpi:\t96\nXft.dpi:\t192\n"}, 2.0},
      {"unusable GDK_SCALE is passed over", {0, "two", "", "Xft.dpi:\t192\n"}, 2.0},
      {"GDK_SCALE 0 is passed over", {0, "0", "1.5", ""}, 1.5},
      {"another resource is not Xft.dpi", {0, "", "", "Xcursor.size:\t48\n"}, 1.0},
      {"below 1 is kept at 1", {0, "", "", "Xft.dpi:\t48\n"}, 1.0},
      {"above 4 is kept at 4", {0, "10", "", ""}, 4.0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ChooseUiScale(c.sources), c.scale) << c.what;
}

TEST(UiScale, LengthsBetweenLogicalAndPhysicalPixels) {
  platform::SetUiScale(1.5);
  EXPECT_EQ(platform::ToPhysical(1280), 1920);
  EXPECT_EQ(platform::ToLogical(1080), 720);
  platform::SetUiScale(0.5);
  EXPECT_EQ(platform::GetUiScale(), 1.0);
  platform::SetUiScale(1.0);
}

// The desktop's scale is cut, in quarter steps, to one at which the window
// fits the work area: at 200 % a 1280 x 720 window would hide its buttons
// off a 1920 x 1080 screen.
TEST(UiScale, ScaleIsCutToOneAtWhichTheWindowFits) {
  struct Case {
    const char* what;
    double wanted;
    int areaWidth, areaHeight;
    double scale;
  };
  const Case cases[] = {
      {"200 % on a 1920 x 1080 screen", 2.0, 1920, 1080, 1.5},
      {"200 % under a 32 px panel", 2.0, 1920, 1048, 1.25},
      {"200 % on a 4K screen", 2.0, 3840, 2160, 2.0},
      {"a fitting scale stays", 1.25, 1920, 1080, 1.25},
      {"never below 100 %", 1.5, 1024, 600, 1.0},
      {"width alone too small", 2.0, 2000, 2000, 1.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FittingUiScale(c.wanted, 1280, 720, c.areaWidth, c.areaHeight), c.scale) << c.what;
  }
}
