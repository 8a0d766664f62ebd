// The balloon under a field (the name-length hint) is a rounded body with
// one arrow on transparent pixels: its window carries an alpha channel, so
// that a compositor shows the desktop around the body, not a black
// rectangle.
#include <vector>

#include "MainWindowFixture.h"
#include "toolkit/core/PaintManager.h"

// Xlib last: its macros (Status, None, Bool) would clash with names above.
#include "WindowProperties.h"

namespace wp = window_properties;

TEST_F(MainWindowTest, TheBalloonStandsOnTransparentPixels) {
  KeyboardDlg& dialog = Start();
  const CRect client = dialog.GetClientRect();
  ASSERT_EQ(dialog.SetAirBladderMsg(L"The name is too long", dialog.ClientToScreen(CPoint(client.Width() / 2, 200)),
                                    AIRBLADDER_LEFT),
            1);
  PumpUntilIdle();
  const std::vector<platform::WindowHandle> balloons = platform::FindWindowsByTitle(L"AirBladder Window");
  ASSERT_EQ(balloons.size(), 1u);
  platform::Window* balloon = platform::WindowFromHandle(balloons[0]);
  ASSERT_NE(balloon, nullptr);
  EXPECT_TRUE(balloon->IsLayered()) << "the balloon's window has no alpha channel";
  // A tip to the desktop, with no name of its own for a window list.
  EXPECT_TRUE(wp::Has(wp::Atoms(balloons[0], "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_TOOLTIP"));
  EXPECT_FALSE(wp::Text(balloons[0], "_NET_WM_NAME").has_value());
  EXPECT_FALSE(wp::Text(balloons[0], "WM_NAME").has_value());
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(PumpUntil([&] { return balloon->CaptureContents(pixels, width, height) && width > 0; }));
  // The corners beside the arrow (above the body) and the body's rounded
  // corners are not part of the balloon.
  for (const auto& [x, y] : {std::pair{width - 1, 0}, std::pair{0, 0}, std::pair{width - 1, height - 1}}) {
    EXPECT_EQ(pixels[static_cast<size_t>(y) * width + x] >> 24, 0u) << "corner " << x << "," << y << " is opaque";
  }
  // The body itself is drawn, nearly opaque.
  EXPECT_GE(pixels[static_cast<size_t>(height * 2 / 3) * width + width / 2] >> 24, 0xC0u);
}
