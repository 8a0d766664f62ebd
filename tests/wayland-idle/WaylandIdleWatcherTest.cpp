// The idle alarms on Wayland against a compositor of the test's own that
// offers the idle protocols it is told to: which alarms the program
// chooses, and what the watcher makes of the compositor's idled and
// resumed events, timeout changes and a compositor that goes away.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "Deadline.h"
#include "FakeIdleCompositor.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/linux/WaylandIdleWatcher.h"

namespace {

using platform::IdleSource;
using wayland_test::FakeIdleCompositor;
using wayland_test::IdleOffer;

constexpr std::chrono::milliseconds kWait{kWaitMs};

// What the watcher told, from its thread.
class IdleReports final : public platform::IdleListener {
 public:
  void OnIdle(bool idle) override {
    {
      std::scoped_lock lock(m_mutex);
      m_reports.push_back(idle);
    }
    m_changed.notify_all();
  }
  // Waits until `count` reports have come; all of them so far.
  std::vector<bool> WaitFor(size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, kWait, [&] { return m_reports.size() >= count; });
    return m_reports;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<bool> m_reports;
};

// The alarms the program takes for each compositor: ext-idle-notify first,
// KDE's second, the X server's last (also where a compositor offers an idle
// protocol but no seat to count input on).
struct ChoiceCase {
  const char* name;
  std::optional<IdleOffer> compositor;  // none: no Wayland session at all
  IdleSource chosen;
};

class IdleWatcherChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(IdleWatcherChoice, TakesTheBestAlarmsTheSessionOffers) {
  if (const char* x = std::getenv("DISPLAY"); !x || !*x)
    GTEST_SKIP() << "no X display to fall back on (scripts/run-tests.sh gives one)";
  const ChoiceCase& param = GetParam();
  TempFolder folder("kestrel-wayland-idle");
  std::optional<FakeIdleCompositor> compositor;
  if (param.compositor) {
    compositor.emplace(folder.Path("wayland-idle"), *param.compositor);
    ASSERT_TRUE(compositor->Running());
  }
  ScopedEnv display("WAYLAND_DISPLAY",
                    param.compositor ? std::optional<std::string>(folder.Path("wayland-idle")) : std::nullopt);
  IdleReports reports;
  auto watcher = platform::StartIdleWatcher(reports);
  ASSERT_NE(watcher, nullptr);
  EXPECT_TRUE(watcher->Available());
  EXPECT_EQ(watcher->Source(), param.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, IdleWatcherChoice,
    ::testing::Values(ChoiceCase{"BothProtocols", IdleOffer{true, true, true}, IdleSource::WaylandExtIdleNotify},
                      ChoiceCase{"ExtOnly", IdleOffer{true, false, true}, IdleSource::WaylandExtIdleNotify},
                      ChoiceCase{"KdeOnly", IdleOffer{false, true, true}, IdleSource::WaylandKdeIdle},
                      ChoiceCase{"NoIdleProtocol", IdleOffer{false, false, true}, IdleSource::XSyncIdleTime},
                      ChoiceCase{"NoSeat", IdleOffer{true, true, false}, IdleSource::XSyncIdleTime},
                      ChoiceCase{"NoWaylandSession", std::nullopt, IdleSource::XSyncIdleTime}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// The same journey through each protocol.
class WaylandIdleWatcherEvents : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_compositor.emplace(m_folder.Path("wayland-idle"), IdleOffer{!Kde(), Kde(), true});
    ASSERT_TRUE(m_compositor->Running());
    m_watcher = platform::StartWaylandIdleWatcher(m_reports, m_folder.Path("wayland-idle"), kWait);
    ASSERT_NE(m_watcher, nullptr);
    ASSERT_EQ(m_watcher->Source(), Kde() ? IdleSource::WaylandKdeIdle : IdleSource::WaylandExtIdleNotify);
  }
  bool Kde() const { return GetParam(); }

  // Waits until the compositor holds exactly these notifications.
  bool WaitForNotifications(const std::vector<std::pair<uint32_t, bool>>& expected) {
    return PollUntil([&] {
      const auto notifications = m_compositor->Notifications();
      if (notifications.size() != expected.size()) return false;
      for (size_t i = 0; i < expected.size(); ++i) {
        if (notifications[i].timeoutMs != expected[i].first || notifications[i].alive != expected[i].second ||
            notifications[i].kde != Kde()) {
          return false;
        }
      }
      return true;
    });
  }
  std::string Describe() {
    std::string text;
    for (const auto& notification : m_compositor->Notifications()) {
      text += std::to_string(notification.timeoutMs) + (notification.alive ? " alive; " : " gone; ");
    }
    return text;
  }

  TempFolder m_folder{"kestrel-wayland-idle"};
  std::optional<FakeIdleCompositor> m_compositor;
  IdleReports m_reports;
  std::unique_ptr<platform::IdleWatcher> m_watcher;
};

TEST_P(WaylandIdleWatcherEvents, ReportsIdledAndResumedAndMakesANewNotificationForANewTimeout) {
  // No timeout, no notification: the compositor is not asked to count.
  m_watcher->SetTimeout(std::chrono::milliseconds(0));
  m_watcher->SetTimeout(std::chrono::milliseconds(300));
  ASSERT_TRUE(WaitForNotifications({{300, true}})) << Describe();

  ASSERT_TRUE(m_compositor->SendIdle(true));
  EXPECT_EQ(m_reports.WaitFor(1), std::vector<bool>({true}));
  ASSERT_TRUE(m_compositor->SendIdle(false));
  EXPECT_EQ(m_reports.WaitFor(2), std::vector<bool>({true, false}));

  // The same timeout again (the other session choices changed) keeps the
  // notification: a new one would start counting from nothing.
  m_watcher->SetTimeout(std::chrono::milliseconds(300));
  ASSERT_TRUE(m_compositor->SendIdle(true));
  EXPECT_EQ(m_reports.WaitFor(3), std::vector<bool>({true, false, true}));
  EXPECT_TRUE(WaitForNotifications({{300, true}})) << Describe();

  // A new timeout while idle: the light comes back, and the new
  // notification reports the next idleness.
  m_watcher->SetTimeout(std::chrono::milliseconds(600));
  EXPECT_EQ(m_reports.WaitFor(4), std::vector<bool>({true, false, true, false}));
  ASSERT_TRUE(WaitForNotifications({{300, false}, {600, true}})) << Describe();
  ASSERT_TRUE(m_compositor->SendIdle(true));
  EXPECT_EQ(m_reports.WaitFor(5), std::vector<bool>({true, false, true, false, true}));

  // Off: the notification goes and the idle state ends.
  m_watcher->SetTimeout(std::chrono::milliseconds(0));
  EXPECT_EQ(m_reports.WaitFor(6), std::vector<bool>({true, false, true, false, true, false}));
  EXPECT_TRUE(WaitForNotifications({{300, false}, {600, false}})) << Describe();
  EXPECT_TRUE(m_watcher->Available());
}

TEST_P(WaylandIdleWatcherEvents, ACompositorThatGoesAwayWhileIdleGivesTheLightBack) {
  m_watcher->SetTimeout(std::chrono::milliseconds(300));
  ASSERT_TRUE(WaitForNotifications({{300, true}})) << Describe();
  ASSERT_TRUE(m_compositor->SendIdle(true));
  ASSERT_EQ(m_reports.WaitFor(1), std::vector<bool>({true}));
  m_compositor->Stop();
  EXPECT_EQ(m_reports.WaitFor(2), std::vector<bool>({true, false}));
  EXPECT_TRUE(PollUntil([&] { return !m_watcher->Available(); }));
  EXPECT_EQ(m_watcher->Source(), IdleSource::Unavailable);
}

INSTANTIATE_TEST_SUITE_P(Protocols, WaylandIdleWatcherEvents, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "KdeIdle" : "ExtIdleNotify");
                         });

// A compositor that never answers is given up after the wait, and the
// caller goes on to the X server's alarms.
TEST(WaylandIdleWatcherStart, GivesUpASilentCompositorAfterTheWait) {
  TempFolder folder("kestrel-wayland-idle");
  wayland_test::ScriptedSocket silent(folder.Path("wayland-idle"), "", wayland_test::ScriptedSocket::After::StayOpen);
  ASSERT_TRUE(silent.Running());
  IdleReports reports;
  EXPECT_EQ(platform::StartWaylandIdleWatcher(reports, folder.Path("wayland-idle"), std::chrono::milliseconds(200)),
            nullptr);
}

}  // namespace
