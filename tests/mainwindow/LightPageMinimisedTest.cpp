// The light page under openbox, minimised the way a task bar or the
// window's own button in openbox does it (the window manager iconifies the
// window; the program is only told): the picture stops drawing, the
// keyboard goes on with the light, and the picture starts again when the
// window comes back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "LightModeRows.h"
#include "MainWindowFixture.h"
#include "app/pages/LightPage.h"
#include "tests/lighting/SoundServer.h"

// Xlib, which the desktop's helpers include, takes these words for itself.
#include "tests/acceptance/DesktopHelpers.h"

namespace {

constexpr int kLightTab = 3;
constexpr int kWave = 3;
constexpr int kMusicMode = 15;

// Stereo float32 at 48 kHz that jumps between a low and a high tone every
// 40 ms, so that the music light's bars change from one frame to the next.
void WriteWarble(const std::string& path, double seconds) {
  std::vector<float> values;
  const int frames = static_cast<int>(48000 * seconds);
  values.reserve(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double hertz = (i / 1920) % 2 == 0 ? 150.0 : 3000.0;
    const float v = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / 48000.0));
    values.push_back(v);
    values.push_back(v);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

// What a task bar sends: the window manager is asked to iconify the
// window (ICCCM's WM_CHANGE_STATE), from another client.
bool MinimiseAsATaskBarDoes(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const bool sent = XIconifyWindow(d, window, DefaultScreen(d)) != 0;
  XCloseDisplay(d);
  return sent;
}

// A task bar's click on a minimised window: _NET_ACTIVE_WINDOW from a pager.
bool RestoreAsATaskBarDoes(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                               &event) != 0;
  XCloseDisplay(d);
  return sent;
}

// Whether the server shows the window (asked from another client).
bool ViewableOnTheServer(unsigned long window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XWindowAttributes attributes{};
  const bool viewable = XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
  XCloseDisplay(d);
  return viewable;
}

class LightPageMinimisedTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    m_openbox = std::make_unique<desktop::Openbox>();
    ASSERT_TRUE(m_openbox->Running()) << "openbox did not take the screen";
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    m_openbox.reset();
  }
  nlohmann::json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
  }
  void ClickMode(LightPage& page, int mode) {
    const std::optional<CPoint> row = ModeRowCentre(page, mode);
    ASSERT_TRUE(row) << "mode " << mode << " not listed";
    ClickAt(*row);
    ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == mode; })) << "mode " << mode;
  }
  std::unique_ptr<desktop::Openbox> m_openbox;
};

TEST_F(LightPageMinimisedTest, MinimisedByTheWindowManagerThePictureStopsAndTheLightGoesOn) {
  if (!SoundServerAvailable()) GTEST_SKIP() << "no sound server: run through make test, which starts one";
  const std::string sink = RunCommand("pactl get-default-sink");
  ASSERT_FALSE(sink.empty());
  const std::string sound = m_temp.Path("warble.raw");
  WriteWarble(sound, 30.0);
  TonePlayer player(sound, sink);
  KeyboardDlg& dialog = Start();
  platform::Window& window = *dialog.GetNativeWindow();
  const unsigned long xid = window.GetHandle();
  ASSERT_TRUE(PumpUntil([&] { return ViewableOnTheServer(xid); }));
  dialog.SelectTabIndex(kLightTab);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kLightTab; }));
  PumpUntilIdle();
  LightPage& page = dialog.Light();
  const auto streamed = [&] { return State().value("frames_streamed", 0); };

  // Music light: the picture follows the keyboard's frames.
  ClickMode(page, kMusicMode);
  int drawn = page.LiveFramesShown();
  ASSERT_TRUE(PumpUntil([&] { return page.LiveFramesShown() >= drawn + 5; }, 10000)) << "the picture stands still";

  ASSERT_TRUE(MinimiseAsATaskBarDoes(xid));
  ASSERT_TRUE(PumpUntil([&] { return !ViewableOnTheServer(xid); })) << "openbox did not minimise the window";
  EXPECT_TRUE(PumpUntil([&] { return dialog.IsIconic() != 0; })) << "the program did not learn it was minimised";
  PumpUntilIdle();
  const std::uint64_t presents = window.PresentCount();
  drawn = page.LiveFramesShown();
  const int before = streamed();
  EXPECT_TRUE(PumpUntil([&] { return streamed() >= before + 30; }, 10000)) << "the keyboard's light stopped";
  EXPECT_EQ(window.PresentCount(), presents) << "the minimised window went on presenting";
  EXPECT_EQ(page.LiveFramesShown(), drawn) << "the minimised window's picture went on drawing";

  ASSERT_TRUE(RestoreAsATaskBarDoes(xid));
  ASSERT_TRUE(PumpUntil([&] { return ViewableOnTheServer(xid) && !dialog.IsIconic(); }));
  EXPECT_TRUE(PumpUntil([&] { return page.LiveFramesShown() >= drawn + 5; }, 10000)) << "the picture did not come back";

  // The likeness of a built-in effect stops its clock as well.
  ClickMode(page, kWave);
  ASSERT_TRUE(PumpUntil([&] { return page.EffectPreviewRunning(); }));
  ASSERT_TRUE(MinimiseAsATaskBarDoes(xid));
  EXPECT_TRUE(PumpUntil([&] { return !page.EffectPreviewRunning(); })) << "the effect's picture runs minimised";
  ASSERT_TRUE(RestoreAsATaskBarDoes(xid));
  EXPECT_TRUE(PumpUntil([&] { return page.EffectPreviewRunning(); })) << "the effect's picture did not come back";
}

}  // namespace
