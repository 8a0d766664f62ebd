// The screen light over an X screen painted in known colours: one colour per
// cell of an 18 x 6 grid, read back as the light grid's cell colours.
#include <gtest/gtest.h>
// Xlib's None macro would clash with GoogleTest's type of that name.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "lighting/ScreenLight.h"
#include "platform/ScreenCapture.h"
#include "tests/common/Deadline.h"
#include "tests/common/PrivateDisplay.h"

namespace {

constexpr int kWidth = 1728;  // 18 cells of 96 pixels
constexpr int kHeight = 540;  // 6 cells of 90 pixels

// A colour per cell that differs from its neighbours in every channel.
std::uint32_t CellRgb(int column, int row) {  // 0xRRGGBB
  const std::uint32_t red = static_cast<std::uint32_t>(column * 14 + 10);
  const std::uint32_t green = static_cast<std::uint32_t>(row * 40 + 20);
  const std::uint32_t blue = static_cast<std::uint32_t>(250 - column * 13 - row * 4);
  return (red << 16) | (green << 8) | blue;
}
std::uint32_t WindowsRgb(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Paints the root window's background: 18 x 6 blocks of CellRgb.
void PaintRoot(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  ASSERT_NE(display, nullptr);
  const Window root = DefaultRootWindow(display);
  const Pixmap pixmap = XCreatePixmap(display, root, kWidth, kHeight, 24);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  for (int column = 0; column < 18; ++column) {
    for (int row = 0; row < 6; ++row) {
      XSetForeground(display, gc, CellRgb(column, row));
      XFillRectangle(display, pixmap, gc, column * 96, row * 90, 96, 90);
    }
  }
  XSetWindowBackgroundPixmap(display, root, pixmap);
  XClearWindow(display, root);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  XSync(display, False);
  XCloseDisplay(display);
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

class ScreenLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Launch(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"));
    PaintRoot(m_server.Name());
  }
  PrivateDisplay m_server;
};

TEST_F(ScreenLightTest, EachCellTakesTheColourOfItsPartOfTheScreen) {
  auto capture = platform::ScreenCapture::Open(m_server.Name());
  ASSERT_NE(capture, nullptr);
  EXPECT_FALSE(capture->IsXWayland());
  ScreenLight light([] { return nullptr; });
  light.Start(18, 6);
  ASSERT_TRUE(light.CaptureWith(*capture));
  EXPECT_EQ(light.State(), ScreenLightState::Capturing);
  // A cell averages its block of the screen; where a block's edge falls
  // between two reduced columns one column of the neighbour mixes in.
  for (int column = 0; column < 18; ++column) {
    for (int row = 0; row < 6; ++row) {
      const std::uint32_t expected = WindowsRgb(CellRgb(column, row));
      EXPECT_TRUE(Near(light.CellColour(column, row), expected, 8))
          << "cell " << column << "," << row << ": " << std::hex << light.CellColour(column, row) << " not near "
          << expected;
    }
  }
}

TEST_F(ScreenLightTest, ColumnsPastThePictureTakeTheLastColourRead) {
  auto capture = platform::ScreenCapture::Open(m_server.Name());
  ASSERT_NE(capture, nullptr);
  ScreenLight light([] { return nullptr; });
  light.Start(20, 6);
  ASSERT_TRUE(light.CaptureWith(*capture));
  const std::uint32_t last = light.CellColour(17, 5);
  EXPECT_TRUE(Near(last, WindowsRgb(CellRgb(17, 5)), 8));
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(light.CellColour(18, row), last) << row;
    EXPECT_EQ(light.CellColour(19, row), last) << row;
  }
}

TEST_F(ScreenLightTest, CapturesOnlyWhenAskedWhileEnabled) {
  const std::string name = m_server.Name();
  ScreenLight light([name] { return platform::ScreenCapture::Open(name); });
  light.Start(18, 6);
  light.RequestCapture();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(light.CapturesTaken(), 0) << "captured while disabled";
  light.SetEnabled(true);
  PollUntil([&] { return light.CapturesTaken() >= 1; });
  ASSERT_EQ(light.CapturesTaken(), 1);
  EXPECT_TRUE(Near(light.CellColour(3, 2), WindowsRgb(CellRgb(3, 2)), 8));
  // No new request, no new capture.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(light.CapturesTaken(), 1);
  light.RequestCapture();
  PollUntil([&] { return light.CapturesTaken() >= 2; });
  EXPECT_EQ(light.CapturesTaken(), 2);
}

// A screen that reads black on XWayland is reported, not shown.
class BlackXWaylandScreen : public platform::ScreenCapture {
 public:
  bool Capture(platform::ScreenPixels& pixels) override {
    pixels = {m_black.data(), 64, 36, 64};
    return true;
  }
  bool IsXWayland() const override { return true; }

 private:
  std::vector<std::uint32_t> m_black = std::vector<std::uint32_t>(64 * 36, 0);
};

TEST(ScreenLightStateTest, BlackXWaylandRootIsUncapturable) {
  ScreenLight light([] { return nullptr; });
  light.Start(18, 6);
  BlackXWaylandScreen screen;
  EXPECT_FALSE(light.CaptureWith(screen));
  EXPECT_EQ(light.State(), ScreenLightState::Uncapturable);
  EXPECT_EQ(light.CapturesTaken(), 0);
}

TEST(ScreenLightStateTest, NoServerIsReported) {
  ScreenLight light([] { return nullptr; });
  light.Start(18, 6);
  light.SetEnabled(true);
  light.RequestCapture();
  EXPECT_TRUE(PollUntil([&] { return light.State() == ScreenLightState::NoScreen; }))
      << "state " << static_cast<int>(light.State());
}

}  // namespace
