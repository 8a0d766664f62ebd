// The Wayland focus watcher against a real wlroots compositor (a private
// headless sway with test windows whose focus swaymsg moves), and against
// sockets that are no such compositor.
#include "platform/linux/WlrFocusWatcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Deadline.h"
#include "FakeCompositors.h"
#include "HeadlessSway.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

namespace {

using platform::FocusChange;
using platform::WlrFocusEnd;
using platform::WlrFocusState;
using platform::WlrFocusWatcher;
using wayland_test::HeadlessSway;

constexpr std::chrono::milliseconds kWait{kWaitMs};

// What a watcher reported, from its thread, for the test's thread to wait on.
class Reports {
 public:
  WlrFocusWatcher::Callback FocusCallback() {
    return [this](const FocusChange& change) {
      {
        std::scoped_lock lock(m_mutex);
        m_changes.push_back(change);
      }
      m_changed.notify_all();
    };
  }
  WlrFocusWatcher::EndCallback EndCallback() {
    return [this] {
      {
        std::scoped_lock lock(m_mutex);
        ++m_ends;
      }
      m_changed.notify_all();
    };
  }

  // Waits until `count` focus reports have come; all of them so far.
  std::vector<FocusChange> WaitForReports(size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, kWait, [&] { return m_changes.size() >= count; });
    return m_changes;
  }
  std::vector<std::wstring> Ids() {
    std::scoped_lock lock(m_mutex);
    std::vector<std::wstring> ids;
    for (const FocusChange& change : m_changes) ids.push_back(change.applicationId);
    return ids;
  }
  bool WaitForEnd() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kWait, [&] { return m_ends > 0; });
  }
  int Ends() {
    std::scoped_lock lock(m_mutex);
    return m_ends;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<FocusChange> m_changes;
  int m_ends = 0;
};

// The ids as the watcher reports them.
std::vector<std::wstring> Wide(const std::vector<std::string>& ids) {
  std::vector<std::wstring> wide;
  for (const std::string& id : ids) wide.push_back(std::wstring(id.begin(), id.end()));
  return wide;
}

class WlrFocusWatcherOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_sway.Start()) GTEST_SKIP() << "headless sway cannot start here: " << m_sway.Error();
  }

  std::unique_ptr<WlrFocusWatcher> StartWatcher() {
    auto watcher = WlrFocusWatcher::Start(m_reports.FocusCallback(), {}, m_sway.WaylandSocket(),
                                          m_reports.EndCallback());
    EXPECT_TRUE(watcher->WaitUntilStarted(kWait));
    EXPECT_TRUE(watcher->Available()) << watcher->Reason();
    return watcher;
  }

  // Opens a window and waits until the watcher names it as the one in
  // front (sway gives a new window the focus).
  size_t OpenAndWaitForFocus(const std::string& appId, size_t reportsBefore) {
    const std::optional<size_t> window = m_sway.OpenWindow(appId);
    EXPECT_TRUE(window.has_value());
    const auto reports = m_reports.WaitForReports(reportsBefore + 1);
    EXPECT_EQ(reports.size(), reportsBefore + 1) << m_sway.Log();
    return window.value_or(0);
  }

  HeadlessSway m_sway;
  Reports m_reports;
};

TEST_F(WlrFocusWatcherOnSway, ReportsEachWindowThatTakesTheFocusAndOnlyThose) {
  auto watcher = StartWatcher();
  OpenAndWaitForFocus("kestrel.test.alpha", 0);
  OpenAndWaitForFocus("kestrel.test.beta", 1);
  EXPECT_EQ(watcher->OpenApplications(), Wide({"kestrel.test.alpha", "kestrel.test.beta"}));

  struct Step {
    std::string command;
    std::string inFront;
  };
  const Step steps[] = {
      {"[app_id=\"kestrel.test.alpha\"] focus", "kestrel.test.alpha"},
      {"[app_id=\"kestrel.test.beta\"] focus", "kestrel.test.beta"},
      {"[app_id=\"kestrel.test.alpha\"] focus", "kestrel.test.alpha"},
  };
  size_t expected = 2;
  for (const Step& step : steps) {
    ASSERT_TRUE(m_sway.Swaymsg(step.command)) << step.command << "\n" << m_sway.Log();
    const auto reports = m_reports.WaitForReports(++expected);
    ASSERT_EQ(reports.size(), expected) << step.command;
    EXPECT_EQ(reports.back().applicationId, Wide({step.inFront}).front()) << step.command;
    EXPECT_FALSE(reports.back().ownWindow);
  }
  // Every move of the focus was reported once, with no report of "no
  // program" between the window losing the focus and the one gaining it
  // (sway says so in one batch, the loser first), and no report at the
  // start, when no window was there.
  EXPECT_EQ(m_reports.Ids(), Wide({"kestrel.test.alpha", "kestrel.test.beta", "kestrel.test.alpha",
                                   "kestrel.test.beta", "kestrel.test.alpha"}));
}

TEST_F(WlrFocusWatcherOnSway, KnowsThisProgramsOwnWindowAndLeavesItOffTheList) {
  auto watcher = StartWatcher();
  OpenAndWaitForFocus("kestrel.test.alpha", 0);
  // The id this program's windows carry by default.
  OpenAndWaitForFocus("Kestrel", 1);
  const auto reports = m_reports.WaitForReports(2);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports.front().ownWindow);
  EXPECT_EQ(reports.back().applicationId, L"Kestrel");
  EXPECT_TRUE(reports.back().ownWindow);
  EXPECT_EQ(watcher->OpenApplications(), Wide({"kestrel.test.alpha"}));
}

TEST_F(WlrFocusWatcherOnSway, FirstReportNamesTheWindowAlreadyInFront) {
  ASSERT_TRUE(m_sway.OpenWindow("kestrel.test.alpha"));
  ASSERT_TRUE(m_sway.OpenWindow("kestrel.test.beta"));
  // The windows are up when sway lists them; a watcher of our own, thrown
  // away, shows when that is.
  {
    Reports probe;
    auto early = WlrFocusWatcher::Start(probe.FocusCallback(), {}, m_sway.WaylandSocket());
    ASSERT_TRUE(PollUntil([&] { return early->OpenApplications().size() == 2; }, kWait))
        << m_sway.Log();
  }
  // The swaymsg focus makes the window in front certain, whatever order
  // the two windows were mapped in.
  ASSERT_TRUE(m_sway.Swaymsg("[app_id=\"kestrel.test.alpha\"] focus"));
  auto watcher = StartWatcher();
  // Known as soon as the watcher watches, without waiting for more: a
  // list of programs offered right after the start is complete.
  EXPECT_EQ(watcher->OpenApplications(), Wide({"kestrel.test.alpha", "kestrel.test.beta"}));
  const auto reports = m_reports.WaitForReports(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front().applicationId, L"kestrel.test.alpha");
}

TEST_F(WlrFocusWatcherOnSway, WindowsThatCloseLeaveTheListAndTheFocusMovesOn) {
  auto watcher = StartWatcher();
  const size_t alpha = OpenAndWaitForFocus("kestrel.test.alpha", 0);
  const size_t beta = OpenAndWaitForFocus("kestrel.test.beta", 1);

  m_sway.CloseWindow(beta);
  auto reports = m_reports.WaitForReports(3);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports.back().applicationId, L"kestrel.test.alpha");
  EXPECT_EQ(watcher->OpenApplications(), Wide({"kestrel.test.alpha"}));

  // The last window goes: the list empties, and "no window" is no program
  // to report; the next window that comes is.
  m_sway.CloseWindow(alpha);
  ASSERT_TRUE(PollUntil([&] { return watcher->OpenApplications().empty(); }, kWait));
  OpenAndWaitForFocus("kestrel.test.gamma", 3);
  EXPECT_EQ(m_reports.Ids(), Wide({"kestrel.test.alpha", "kestrel.test.beta", "kestrel.test.alpha",
                                   "kestrel.test.gamma"}));
  EXPECT_TRUE(watcher->Available());
}

TEST_F(WlrFocusWatcherOnSway, EndsCleanlyWhenTheCompositorDies) {
  auto watcher = StartWatcher();
  OpenAndWaitForFocus("kestrel.test.alpha", 0);
  ASSERT_FALSE(watcher->OpenApplications().empty());

  m_sway.Kill();
  ASSERT_TRUE(m_reports.WaitForEnd());
  EXPECT_EQ(watcher->State(), WlrFocusState::Ended);
  EXPECT_EQ(watcher->EndCause(), WlrFocusEnd::ConnectionLost) << watcher->Reason();
  EXPECT_FALSE(watcher->Available());
  // Nothing is known of windows any more.
  EXPECT_TRUE(watcher->OpenApplications().empty());
  EXPECT_EQ(m_reports.Ends(), 1);
  EXPECT_EQ(m_reports.Ids().size(), 1u);
}

// The choice of source takes the Wayland watcher only where the compositor
// publishes its windows, so that the X11 one can be tried elsewhere.
TEST_F(WlrFocusWatcherOnSway, IsChosenOnlyWhereTheCompositorPublishesItsWindows) {
  TempFolder folder("kestrel-wayland-peer");
  wayland_test::ServerWithoutWindowList withoutList(folder.Path("wayland-peer"));
  ASSERT_TRUE(withoutList.Running());
  struct Session {
    std::optional<std::string> waylandDisplay;
    bool chosen;
  };
  const Session sessions[] = {
      {m_sway.WaylandSocket(), true},
      {folder.Path("wayland-peer"), false},
      {std::nullopt, false},
  };
  for (const Session& session : sessions) {
    ScopedEnv display("WAYLAND_DISPLAY", session.waylandDisplay);
    auto watcher = platform::StartWlrFocusWatcher(m_reports.FocusCallback(), {}, kWait);
    EXPECT_EQ(watcher != nullptr, session.chosen) << session.waylandDisplay.value_or("(unset)");
    if (watcher) {
      EXPECT_TRUE(watcher->Available());
      EXPECT_EQ(watcher->Source(), platform::FocusWatcherSource::WaylandForeignToplevel);
    }
  }
}

// Sockets that are no compositor the watcher can use: each ends it with
// its own cause, once, and it reports no window.
enum class Peer { Nothing, ServerWithoutList, Silent, BadOpcode, NoiseThenHangUp };
// How the watcher learns where the compositor is: the socket's full path
// given to it, or the session's WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR).
enum class Naming { Path, SessionVariables, NameWithoutRuntimeFolder, NoVariable };

struct PeerCase {
  const char* name;
  Peer peer;
  Naming naming;
  WlrFocusEnd cause;
};

std::string NoiseBytes() {
  std::mt19937 random(38);
  std::string bytes(4096, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// A message to the display object (id 1) with event number 7, which the
// display does not have; header word two is size << 16 | opcode.
std::string BadOpcodeBytes() {
  const uint32_t words[2] = {1, (8u << 16) | 7u};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

class WlrFocusWatcherWithoutCompositor : public ::testing::TestWithParam<PeerCase> {};

TEST_P(WlrFocusWatcherWithoutCompositor, EndsWithTheCauseAndReportsNoWindow) {
  const PeerCase& param = GetParam();
  TempFolder folder("kestrel-wayland-peer");
  const std::string path = folder.Path("wayland-peer");
  std::unique_ptr<wayland_test::ServerWithoutWindowList> server;
  std::unique_ptr<wayland_test::ScriptedSocket> scripted;
  using After = wayland_test::ScriptedSocket::After;
  switch (param.peer) {
    case Peer::Nothing:
      break;
    case Peer::ServerWithoutList:
      server = std::make_unique<wayland_test::ServerWithoutWindowList>(path);
      ASSERT_TRUE(server->Running());
      break;
    case Peer::Silent:
      scripted = std::make_unique<wayland_test::ScriptedSocket>(path, "", After::StayOpen);
      break;
    case Peer::BadOpcode:
      scripted = std::make_unique<wayland_test::ScriptedSocket>(path, BadOpcodeBytes(), After::StayOpen);
      break;
    case Peer::NoiseThenHangUp:
      scripted = std::make_unique<wayland_test::ScriptedSocket>(path, NoiseBytes(), After::HangUp);
      break;
  }
  if (scripted) {
    ASSERT_TRUE(scripted->Running());
  }

  const bool fromSession = param.naming == Naming::SessionVariables || param.naming == Naming::NameWithoutRuntimeFolder;
  ScopedEnv display("WAYLAND_DISPLAY", fromSession ? std::optional<std::string>("wayland-peer") : std::nullopt);
  ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", param.naming == Naming::SessionVariables
                                                 ? std::optional<std::string>(folder.Path())
                                                 : std::nullopt);
  const std::string displayName = param.naming == Naming::Path ? path : std::string();
  Reports reports;
  auto watcher = WlrFocusWatcher::Start(reports.FocusCallback(), {}, displayName, reports.EndCallback());
  ASSERT_TRUE(watcher->WaitUntilStarted(kWait));
  ASSERT_TRUE(reports.WaitForEnd());
  EXPECT_EQ(watcher->State(), WlrFocusState::Ended);
  EXPECT_EQ(watcher->EndCause(), param.cause) << watcher->Reason();
  EXPECT_FALSE(watcher->Reason().empty());
  EXPECT_FALSE(watcher->Available());
  EXPECT_TRUE(watcher->OpenApplications().empty());
  EXPECT_TRUE(reports.Ids().empty());
  EXPECT_EQ(reports.Ends(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, WlrFocusWatcherWithoutCompositor,
    ::testing::Values(
        PeerCase{"NoDisplayVariable", Peer::Nothing, Naming::NoVariable, WlrFocusEnd::NoDisplay},
        PeerCase{"NoSocket", Peer::Nothing, Naming::Path, WlrFocusEnd::NoConnection},
        PeerCase{"NameWithoutRuntimeFolder", Peer::ServerWithoutList, Naming::NameWithoutRuntimeFolder,
                 WlrFocusEnd::NoConnection},
        PeerCase{"ServerWithoutList", Peer::ServerWithoutList, Naming::Path, WlrFocusEnd::NoProtocol},
        PeerCase{"ServerWithoutListNamedBySession", Peer::ServerWithoutList, Naming::SessionVariables,
                 WlrFocusEnd::NoProtocol},
        PeerCase{"Silent", Peer::Silent, Naming::Path, WlrFocusEnd::NoAnswer},
        PeerCase{"BadOpcode", Peer::BadOpcode, Naming::Path, WlrFocusEnd::ConnectionLost},
        PeerCase{"NoiseThenHangUp", Peer::NoiseThenHangUp, Naming::Path, WlrFocusEnd::ConnectionLost}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

// A descriptor handed to the program in $WAYLAND_SOCKET is for a connection
// of the program's own: the watcher connects to the display it names and
// leaves the descriptor and the variable alone.
TEST(WlrFocusWatcherConnection, LeavesAHandedOverSocketAlone) {
  TempFolder folder("kestrel-wayland-peer");
  wayland_test::ServerWithoutWindowList server(folder.Path("wayland-peer"));
  ASSERT_TRUE(server.Running());
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  ScopedEnv handedOver("WAYLAND_SOCKET", std::to_string(pair[0]));
  {
    Reports reports;
    auto watcher = WlrFocusWatcher::Start(reports.FocusCallback(), {}, folder.Path("wayland-peer"),
                                          reports.EndCallback());
    ASSERT_TRUE(reports.WaitForEnd());
    EXPECT_EQ(watcher->EndCause(), WlrFocusEnd::NoProtocol) << watcher->Reason();
  }
  const char* stillThere = std::getenv("WAYLAND_SOCKET");
  EXPECT_EQ(std::string(stillThere ? stillThere : ""), std::to_string(pair[0]));
  // The descriptor is still open: the watcher neither took nor closed it.
  EXPECT_NE(::fcntl(pair[0], F_GETFD), -1);
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST(WlrFocusWatcherStop, DestroyingAWatcherThatWaitsForASilentCompositorReturnsAtOnce) {
  TempFolder folder("kestrel-wayland-peer");
  wayland_test::ScriptedSocket silent(folder.Path("wayland-peer"), "", wayland_test::ScriptedSocket::After::StayOpen);
  ASSERT_TRUE(silent.Running());
  Reports reports;
  auto watcher = WlrFocusWatcher::Start(reports.FocusCallback(), {}, folder.Path("wayland-peer"),
                                        reports.EndCallback());
  EXPECT_EQ(watcher->State(), WlrFocusState::Starting);
  // The destructor runs on a thread of its own so that a hang fails here
  // instead of stalling the whole run.
  auto destroyed = std::async(std::launch::async, [&watcher] { watcher.reset(); });
  ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(3)), std::future_status::ready)
      << "the watcher waited for the compositor instead of stopping";
  EXPECT_EQ(reports.Ends(), 0);
}

}  // namespace
