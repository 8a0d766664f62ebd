// The battery gauge, the device list, the update button and the colour
// wheel: their rules, what they send, and what they draw.
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestSupport.h"
#include "toolkit/controls/BatteryCtrl.h"
#include "toolkit/controls/CDeviceCtrl.h"
#include "toolkit/controls/CirclePalette.h"
#include "toolkit/controls/UpgradeButton.h"
#include "toolkit/core/ControlNotify.h"
#include "toolkit/core/MPanel.h"

namespace {

using CodeList = std::vector<unsigned>;

class StatusControls : public ControlsTest {
 protected:
  // Pixels of the window image in the rectangle that have exactly this colour.
  int Count(const CRect& area, ARGB colour) {
    PixelAt(0, 0);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += (Manager().GetPaintImage().GetColor(x, y) | 0xFF000000) == colour;
    return n;
  }
};

TEST_F(StatusControls, BatteryShowsTheLevelOrTheChargingIcon) {
  auto* battery = Make<BatteryCtrl>(L"BatteryCtrl", 60, CRect(20, 20, 120, 40));
  ASSERT_NE(battery, nullptr);
  ASSERT_EQ(battery->SetImage(L"icon/icon_battery_bkg.png", 1), 1);
  EXPECT_EQ(battery->SetImage(L"icon/no_such.png", 1), 0);
  EXPECT_EQ(battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png"), 1);
  battery->SetTextColor(0xFFFFFFFF);
  const CRect gauge(20, 20, 68, 40);
  const int full = Count(gauge, 0xFFFFFFFF);
  EXPECT_GT(full, 5);  // "100%"
  EXPECT_EQ(battery->GetTitle(), L"100%");
  // The same values again do not re-render.
  const Canvas* cache = battery->GetMemDC();
  battery->SetBatteryInfo(100, 0);
  EXPECT_EQ(battery->GetUpdate(), 1);
  EXPECT_EQ(battery->GetMemDC(), cache);
  // A lower level draws less of the level picture.
  const ARGB levelColour = PixelAt(22, 30);
  const ARGB fullAt60 = PixelAt(60, 30);
  battery->SetBatteryInfo(25, 0);
  EXPECT_EQ(PixelAt(22, 30), levelColour);
  EXPECT_NE(PixelAt(60, 30), fullAt60);
  EXPECT_EQ(battery->GetTitle(), L"25%");
  // Charging: no percentage, the icon beside the gauge.
  const CRect iconArea(68 + 5, 20, 68 + 5 + 14, 40);
  const int iconBefore = Count(iconArea, PixelAt(110, 22));
  battery->SetBatteryInfo(25, 1);
  EXPECT_EQ(Count(gauge, 0xFFFFFFFF), 0);
  EXPECT_LT(Count(iconArea, PixelAt(110, 22)), iconBefore - 10);
}

TEST_F(StatusControls, DeviceListDrawsConnectedFirstAndReportsThePressedEntry) {
  auto* devices = Make<CDeviceCtrl>(L"CDeviceCtrl", 61, CRect(20, 20, 260, 220));
  ASSERT_NE(devices, nullptr);
  devices->SetImage(L"img_device_state.png", 4);
  devices->SetTextColor(0xFFFFFFFF);
  devices->AddDevice(L"K87 wired", 1, 2, 7, true);
  devices->AddDevice(L"K87 2.4G", 1, 2, 8, true);
  devices->AddDevice(L"K87 hidden", 1, 2, 9, false);
  const CRect area(20, 20, 260, 220);
  // Listed entries but none connected: both in grey, the unlisted one not at all.
  EXPECT_EQ(Count(area, 0xFFFFFFFF), 0);
  EXPECT_GT(Count(CRect(20, 20, 260, 58), 0xFF808080), 10);
  EXPECT_GT(Count(CRect(20, 70, 260, 108), 0xFF808080), 10);
  EXPECT_EQ(Count(CRect(20, 120, 260, 220), 0xFF808080), 0);
  devices->SetDeviceState(8, 1);
  EXPECT_EQ(devices->GetConnectedCount(), 1);
  EXPECT_EQ(devices->GetCurDeviceType(), 8);
  PixelAt(0, 0);
  // Connected first (row 0, white text), then the listed one (row 1, grey).
  EXPECT_EQ(devices->GetItem(1).rect, CRect(0, 0, 240, 38));
  EXPECT_EQ(devices->GetItem(0).rect, CRect(0, 50, 240, 88));
  EXPECT_GT(Count(CRect(20, 20, 260, 58), 0xFFFFFFFF), 10);
  EXPECT_GT(Count(CRect(20, 70, 260, 108), 0xFF808080), 10);
  EXPECT_EQ(Count(CRect(20, 120, 260, 220), 0xFF808080), 0);  // state 0 not drawn
  Click(dialog, CPoint(100, 80));
  EXPECT_EQ(dialog.notifications.back(), std::make_pair(61u, unsigned(CN_PRESS)));
  EXPECT_EQ(devices->GetCurrentIndex(), 0);
  Click(dialog, CPoint(100, 160));  // below the entries
  EXPECT_EQ(Codes(61).size(), 1u);
  // After a reset without a new state the type of the current entry stays,
  // and the listed entries show as not connected again.
  devices->SetDeviceState(7, 1);
  devices->ResetAllState();
  EXPECT_EQ(devices->GetCurDeviceType(), 7);
  EXPECT_EQ(devices->GetItem(0).state, 2);
  EXPECT_EQ(devices->GetItem(1).state, 2);
  EXPECT_EQ(devices->GetItem(2).state, 0);
  EXPECT_EQ(Count(area, 0xFFFFFFFF), 0);
  EXPECT_GT(Count(CRect(20, 20, 260, 58), 0xFF808080), 10);
  devices->SetDeviceState(42, 1);  // no such type: recount only
  EXPECT_EQ(devices->GetConnectedCount(), 0);
  EXPECT_EQ(devices->GetCurDeviceType(), 0);
  devices->ClearList();
  EXPECT_EQ(devices->GetCount(), 0u);
}

TEST_F(StatusControls, UpgradeButtonsAreMadeInPanelsAndShowTheirBadge) {
  // Not at the top level of a dialog: only inside panels.
  EXPECT_EQ(dialog.CreateControl(L"UpgradeButton", 62, CRect(20, 20, 140, 58), L"Update", 1, 1), nullptr);
  auto* panel = new MPanel(&dialog, 70, CRect(0, 0, 560, 400), 1);
  panel->SetManager(&Manager());
  panel->InitControl(&Manager());
  Manager().AddControl(panel, 1);
  auto* button = static_cast<UpgradeButton*>(panel->CreateControl(L"UpgradeButton", 62, CRect(20, 20, 140, 58), L"Update", 1, 1));
  ASSERT_NE(button, nullptr);
  auto* download = static_cast<DownloadButton*>(panel->CreateControl(L"DownloadButton", 63, CRect(20, 80, 140, 118), L"Get", 1, 1));
  ASSERT_NE(download, nullptr);
  button->SetImage(L"btn_apply.png", 4);
  EXPECT_NE(PixelAt(131, 28), 0xFFFF0000);
  button->SetUpgradeStatus(1);
  EXPECT_EQ(PixelAt(131, 28), 0xFFFF0000);  // inside the red disc, off the "1"
  Click(dialog, CPoint(60, 40));
  EXPECT_EQ(Codes(62), CodeList({CN_PRESS, CN_CLICK}));
  download->SetDownloadProgress(50);
  EXPECT_EQ(PixelAt(40, 113), 0xFF3CC85A);
  EXPECT_NE(PixelAt(120, 113), 0xFF3CC85A);
}

// Hue in degrees of a COLORREF.
double Hue(COLORREF c) {
  const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi - lo < 1e-6) return 0;
  double h = hi == r ? std::fmod((g - b) / (hi - lo), 6.0) : hi == g ? (b - r) / (hi - lo) + 2 : (r - g) / (hi - lo) + 4;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

TEST_F(StatusControls, WheelGivesTheHueOfTheAngleClicked) {
  auto* wheel = Make<CirclePalette>(L"CirclePalette", 64, CRect(100, 100, 240, 240));
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(wheel->SetImage(L"img_circlepalette.png", 1), 1);
  // The wheel's hue runs counter-clockwise from the right.
  for (double angle : {0.0, 60.0, 135.0, 210.0, 300.0}) {
    dialog.notifications.clear();
    const double rad = angle * M_PI / 180;
    const CPoint at(170 + static_cast<int>(std::lround(50 * std::cos(rad))),
                    170 - static_cast<int>(std::lround(50 * std::sin(rad))));
    Click(dialog, at);
    ASSERT_EQ(Codes(64), CodeList({CN_COLOR})) << angle;
    double diff = std::fabs(Hue(wheel->GetColor()) - angle);
    diff = std::min(diff, 360 - diff);
    EXPECT_LE(diff, 360 * 0.02) << angle;
    EXPECT_EQ(wheel->GetThumbRect(), CRect(at.x - 5, at.y - 5, at.x + 5, at.y + 5));
  }
  // Outside radius 65 nothing moves and nothing is sent.
  dialog.notifications.clear();
  const CRect thumb = wheel->GetThumbRect();
  Click(dialog, CPoint(170 + 66, 170));
  EXPECT_TRUE(Codes(64).empty());
  EXPECT_EQ(wheel->GetThumbRect(), thumb);
  // Dragging the thumb out past the rim leaves it at its last place inside.
  const CPoint start(thumb.left + 5, thumb.top + 5);
  PointAt(dialog, start);
  Button(true);
  PointAt(dialog, CPoint(170 + 20, 170 - 20));
  PointAt(dialog, CPoint(170 + 69, 170 - 10));
  Button(false);
  EXPECT_EQ(wheel->GetThumbRect(), CRect(165 + 20, 165 - 20, 175 + 20, 175 - 20));
  EXPECT_EQ(wheel->GetDistanse(CPoint(170 + 30, 170 + 40)), 50);
}

// Where a colour is shown on the wheel: the thumb's angle (counter-clockwise
// from the right, as the wheel's hue runs) and its distance from the
// centre.
TEST_F(StatusControls, WheelShowsAColourChosenElsewhereAtItsHueAndSaturation) {
  auto* wheel = Make<CirclePalette>(L"CirclePalette", 64, CRect(100, 100, 240, 240));
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(wheel->SetImage(L"img_circlepalette.png", 1), 1);
  const struct {
    COLORREF colour;
    double angle;
    int nearest, farthest;  // from the centre
  } cases[] = {{0x0000FF, 0, 50, 66},   {0x00FF00, 120, 50, 66}, {0xFF0000, 240, 50, 66},
               {0x00FFFF, 60, 50, 66},  {0x8080FF, 0, 20, 45},   {0x000080, 0, 50, 66},
               {0xFFFFFF, -1, 0, 6},    {0x404040, -1, 0, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    dialog.notifications.clear();
    wheel->ShowColour(c.colour);
    const CRect thumb = wheel->GetThumbRect();
    const double dx = thumb.left + 5 - 170, dy = 170 - (thumb.top + 5);
    const double distance = std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(distance, c.nearest);
    EXPECT_LE(distance, c.farthest);
    if (c.angle >= 0) {
      double angle = std::atan2(dy, dx) * 180 / M_PI;
      if (angle < 0) angle += 360;
      double diff = std::fabs(angle - c.angle);
      EXPECT_LE(std::min(diff, 360 - diff), 8) << angle;
      // What the thumb sits on is the colour's hue.
      diff = std::fabs(Hue(ColorRefFromArgb(PixelAt(thumb.left + 5, thumb.top + 5))) - c.angle);
      EXPECT_LE(std::min(diff, 360 - diff), 12);
    }
    EXPECT_EQ(wheel->GetColor(), c.colour);
    // Showing a colour is no choice of the user's.
    EXPECT_TRUE(Codes(64).empty());
  }
}

}  // namespace
