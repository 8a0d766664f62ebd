// The screen light against a real Wayland desktop started by the test
// (tests/common/WaylandDesktop.h): the desktop's background colour reaches
// the light's cells through the portal and PipeWire, the cast is closed when
// the light is disabled, and a cast that ends stops the light; and against
// a stand-in portal, what the program asks for and what a refusal does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "lighting/ScreenLight.h"
#include "lighting/ScreenReduction.h"
#include "platform/ScreenCapture.h"
#include "tests/common/FakeScreenCastPortal.h"
#include "tests/common/PipeWireTestSource.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/WaylandDesktop.h"

namespace {

using testdesktop::WaylandDesktop;

// Windows RGB (red in bits 0-7) near `rgb` (0xRRGGBB).
bool Near(std::uint32_t windows, std::uint32_t rgb) {
  const int r = static_cast<int>(windows & 0xFF), g = static_cast<int>((windows >> 8) & 0xFF),
            b = static_cast<int>((windows >> 16) & 0xFF);
  return std::abs(r - static_cast<int>(rgb >> 16)) <= 8 && std::abs(g - static_cast<int>((rgb >> 8) & 0xFF)) <= 8 &&
         std::abs(b - static_cast<int>(rgb & 0xFF)) <= 8;
}

bool AllCellsNear(const ScreenLight& light, std::uint32_t rgb) {
  for (int x = 0; x < kCellPictureColumns; ++x) {
    for (int y = 0; y < kCellPictureRows; ++y) {
      if (!Near(light.CellColour(x, y), rgb)) return false;
    }
  }
  return true;
}

#define REQUIRE_DESKTOP(desktop)                                                        \
  do {                                                                                  \
    if (desktop.WhyNot().find("not installed") != std::string::npos) {                  \
      GTEST_SKIP() << desktop.WhyNot();                                                 \
    }                                                                                   \
    ASSERT_TRUE(desktop.Ready()) << desktop.WhyNot();                                   \
  } while (false)

// The light as the program runs it, with no X screen of its own, asking for
// a capture until `done` holds.
class CastLight {
 public:
  CastLight()
      : m_light([] { return nullptr; },
                [this](const std::function<bool()>& giveUp, platform::PortalCaptureResult& result) {
                  platform::PortalCaptureOptions options;
                  options.giveUp = giveUp;
                  options.keepToken = [this](const std::string& token) {
                    std::scoped_lock lock(m_lock);
                    m_token = token;
                  };
                  ++m_opened;
                  return platform::OpenPortalScreenCapture(options, result);
                }) {
    m_light.SetEndedHandler([this](ScreenLightState state) {
      std::scoped_lock lock(m_lock);
      m_ended.push_back(state);
    });
    m_light.Start(18, 6);
  }
  bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return PollUntil([&] {
      m_light.RequestCapture();
      return done();
    }, timeout);
  }
  ScreenLight& Light() { return m_light; }
  std::vector<ScreenLightState> Ended() {
    std::scoped_lock lock(m_lock);
    return m_ended;
  }
  std::string Token() {
    std::scoped_lock lock(m_lock);
    return m_token;
  }
  int Opened() const { return m_opened; }

 private:
  std::mutex m_lock;
  std::vector<ScreenLightState> m_ended;
  std::string m_token;
  std::atomic<int> m_opened{0};
  ScreenLight m_light;
};

// The desktop's own portal (xdg-desktop-portal with its wlroots back end)
// over sway's screen: the whole way from the question to the colours.
TEST(PortalScreenCastTest, TheDesktopsOwnPortalSharesItsScreen) {
  WaylandDesktop desktop("#ff0000");
  REQUIRE_DESKTOP(desktop);
  CastLight cast;
  cast.Light().SetEnabled(true);
  // The desktop's answer: a picture, or none.
  ASSERT_TRUE(cast.Until([&] {
    const ScreenLightState state = cast.Light().State();
    return state == ScreenLightState::Capturing || state == ScreenLightState::Uncapturable ||
           state == ScreenLightState::Refused || state == ScreenLightState::Lost;
  }));
  const std::string logs = desktop.Logs();
  if (cast.Light().State() == ScreenLightState::Uncapturable &&
      logs.find("unable to receive a valid format from wlr_screencopy") != std::string::npos) {
    // xdg-desktop-portal-wlr 0.7 wants a GPU buffer format from a
    // compositor whose screen copy is version 3; sway drawing with pixman
    // (no /dev/dri here) offers only shared memory, and Start answers 2.
    GTEST_SKIP() << "the wlroots portal cannot cast a screen drawn without a GPU (its Start answered 2):" << logs;
  }
  ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0xFF0000); }))
      << "state " << static_cast<int>(cast.Light().State()) << logs;
  ASSERT_TRUE(desktop.SetBackground("#0000ff"));
  ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0x0000FF); }));
  EXPECT_FALSE(cast.Token().empty());
}

// A stand-in portal hands out a real PipeWire daemon's stream, fed by a
// test source: everything from the file handed over to the colours is the
// program's own work against the real daemon.
class PipeWireCastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DESKTOP(m_desktop);
  }
  void Feed(spa_video_format format, std::uint32_t rgb) {
    m_source = std::make_unique<testdesktop::PipeWireTestSource>(m_desktop.PipeWireSocket(), format, rgb);
    ASSERT_TRUE(PollUntil([&] { return m_source->Node() != SPA_ID_INVALID; }));
    m_portal = std::make_unique<testdesktop::FakeScreenCastPortal>(0, m_desktop.PipeWireSocket(),
                                                                    [this] { return m_source->Node(); });
    ASSERT_TRUE(m_portal->Ready());
  }
  bool Reading() { return m_desktop.NodesNamed("Kestrel screen light") > 0; }

 public:
  WaylandDesktop m_desktop{"#000000", false};
  std::unique_ptr<testdesktop::PipeWireTestSource> m_source;
  std::unique_ptr<testdesktop::FakeScreenCastPortal> m_portal;
};

TEST_F(PipeWireCastTest, EachByteOrderGivesTheScreensColours) {
  const struct {
    spa_video_format format;
    const char* name;
  } cases[] = {{SPA_VIDEO_FORMAT_BGRx, "BGRx"}, {SPA_VIDEO_FORMAT_RGBx, "RGBx"}, {SPA_VIDEO_FORMAT_xRGB, "xRGB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(c.format, 0xFF0000);
    CastLight cast;
    cast.Light().SetEnabled(true);
    ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0xFF0000); }))
        << "state " << static_cast<int>(cast.Light().State()) << ", cell " << std::hex << cast.Light().CellColour(0, 0)
        << m_desktop.Logs();
    // New frames replace the one held.
    m_source->SetColour(0x2040C0);
    ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0x2040C0); }))
        << std::hex << cast.Light().CellColour(0, 0);
    EXPECT_EQ(cast.Token(), "stand-in-token-1");
    EXPECT_TRUE(cast.Ended().empty());
    cast.Light().Stop();
    m_portal.reset();
    m_source.reset();
  }
}

TEST_F(PipeWireCastTest, NothingIsReadWhileTheLightIsDisabled) {
  Feed(SPA_VIDEO_FORMAT_BGRx, 0x00FF00);
  CastLight cast;
  EXPECT_FALSE(cast.Until([&] { return cast.Opened() > 0 || Reading(); }, std::chrono::seconds(1)))
      << "the desktop was asked while the light was off";
  cast.Light().SetEnabled(true);
  ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0x00FF00); }));
  EXPECT_TRUE(Reading());
  cast.Light().SetEnabled(false);
  // The stream goes from the daemon and the desktop's session is closed.
  EXPECT_TRUE(PollUntil([&] { return !Reading(); })) << "the stream stayed after the light was disabled";
  // The desktop hears the close on its own bus connection, a moment later.
  const auto closes = [&] {
    const auto calls = m_portal->Calls();
    return std::count(calls.begin(), calls.end(), "org.freedesktop.portal.Session.Close");
  };
  EXPECT_TRUE(PollUntil([&] { return closes() > 0; })) << "the desktop's session was left open";
  EXPECT_EQ(closes(), 1);
  // Enabled again: a new cast.
  cast.Light().SetEnabled(true);
  m_source->SetColour(0xFFFFFF);
  ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0xFFFFFF); }));
  EXPECT_EQ(cast.Opened(), 2);
}

TEST_F(PipeWireCastTest, ACastThatEndsStopsTheLightOnce) {
  const struct {
    const char* name;
    std::function<void(PipeWireCastTest&)> end;
  } cases[] = {
      {"the desktop closes the session", [](PipeWireCastTest& t) { t.m_portal->CloseSession(); }},
      {"the screen's stream goes", [](PipeWireCastTest& t) { t.m_source.reset(); }},
      {"PipeWire dies", [](PipeWireCastTest& t) { t.m_desktop.KillPipeWire(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(SPA_VIDEO_FORMAT_BGRx, 0xFF00FF);
    CastLight cast;
    cast.Light().SetEnabled(true);
    ASSERT_TRUE(cast.Until([&] { return AllCellsNear(cast.Light(), 0xFF00FF); }));
    c.end(*this);
    ASSERT_TRUE(cast.Until([&] { return cast.Light().State() == ScreenLightState::Lost; }))
        << static_cast<int>(cast.Light().State());
    // Requests after the end neither ask the desktop again nor report again.
    EXPECT_FALSE(cast.Until([&] { return cast.Opened() != 1 || cast.Ended().size() > 1; }, std::chrono::seconds(1)));
    EXPECT_EQ(cast.Ended(), std::vector<ScreenLightState>{ScreenLightState::Lost});
    cast.Light().Stop();
    m_portal.reset();
    m_source.reset();
  }
}

// The portal's half of the conversation, against a stand-in.
class StandInPortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testdesktop::FindProgram("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(m_bus.Ready());
  }
  testdesktop::PrivateSessionBus m_bus;
  ScopedEnv m_wayland{"WAYLAND_DISPLAY", std::string("wayland-kestrel-test")};
};

TEST_F(StandInPortalTest, OneMonitorWithoutCursorIsAskedToBeRemembered) {
  testdesktop::FakeScreenCastPortal portal(1);
  ASSERT_TRUE(portal.Ready());
  platform::PortalCaptureOptions options;
  options.restoreToken = "kept-from-last-time";
  platform::PortalCaptureResult result = platform::PortalCaptureResult::Opened;
  EXPECT_EQ(platform::OpenPortalScreenCapture(options, result), nullptr);
  EXPECT_EQ(result, platform::PortalCaptureResult::Refused);
  const auto select = portal.Options("SelectSources");
  EXPECT_EQ(select.at("types"), "1");
  EXPECT_EQ(select.at("multiple"), "false");
  EXPECT_EQ(select.at("cursor_mode"), "1");
  EXPECT_EQ(select.at("persist_mode"), "2");
  EXPECT_EQ(select.at("restore_token"), "kept-from-last-time");
  // The refused session is closed.
  ASSERT_TRUE(PollUntil([&] { return portal.Calls().size() >= 5; })) << portal.Calls().size();
  EXPECT_EQ(portal.Calls(), (std::vector<std::string>{"CreateSession", "org.freedesktop.DBus.Properties.Get",
                                                      "SelectSources", "Start", "org.freedesktop.portal.Session.Close"}));
}

TEST_F(StandInPortalTest, ARefusalIsReportedOnceAndAskedAgainOnlyWhenEnabledAgain) {
  testdesktop::FakeScreenCastPortal portal(1);
  ASSERT_TRUE(portal.Ready());
  CastLight cast;
  cast.Light().SetEnabled(true);
  ASSERT_TRUE(cast.Until([&] { return cast.Light().State() == ScreenLightState::Refused; }))
      << static_cast<int>(cast.Light().State());
  EXPECT_FALSE(cast.Until([&] { return cast.Opened() > 1; }, std::chrono::seconds(1)));
  EXPECT_EQ(cast.Ended(), std::vector<ScreenLightState>{ScreenLightState::Refused});
  EXPECT_EQ(cast.Light().CapturesTaken(), 0);
  cast.Light().SetEnabled(false);
  cast.Light().SetEnabled(true);
  ASSERT_TRUE(cast.Until([&] { return cast.Opened() == 2 && cast.Ended().size() == 2; }));
}

TEST_F(StandInPortalTest, NoPortalLeavesTheLightUncapturableAndSaysSoOnce) {
  CastLight cast;
  cast.Light().SetEnabled(true);
  ASSERT_TRUE(cast.Until([&] { return cast.Light().State() == ScreenLightState::Uncapturable; }))
      << static_cast<int>(cast.Light().State());
  EXPECT_FALSE(cast.Until([&] { return cast.Opened() > 1 || cast.Ended().size() > 1; }, std::chrono::seconds(1)));
  EXPECT_EQ(cast.Ended(), std::vector<ScreenLightState>{ScreenLightState::Uncapturable});
}

}  // namespace
