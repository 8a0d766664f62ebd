// The X11 watcher of the program in front, on an X server of the test's
// own: with openbox carrying out the activations as a user's clicks would,
// and without a window manager, where the test writes the root's property
// itself to reach the cases a window manager rarely shows (a frame named
// as active, a window that is gone).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "Deadline.h"
#include "PrivateDisplay.h"
#include "TestWindows.h"
#include "platform/FocusWatcher.h"
#include "tests/acceptance/DesktopHelpers.h"

namespace {

// What the watcher reported, in order, for waiting on from the test.
class Reports {
 public:
  platform::FocusWatcher::Callback Callback() {
    return [this](const platform::FocusChange& change) {
      std::scoped_lock lock(m_lock);
      m_changes.push_back(change);
      m_changed.notify_all();
    };
  }
  // Waits until the last report names `application` (and says whether it
  // is the program's own window).
  bool WaitForLast(const std::wstring& application, bool own = false) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
      return !m_changes.empty() && m_changes.back().applicationId == application && m_changes.back().ownWindow == own;
    });
  }
  std::string Dump() {
    std::scoped_lock lock(m_lock);
    std::string text;
    for (const auto& change : m_changes) {
      text += "[" + std::string(change.applicationId.begin(), change.applicationId.end()) +
              (change.ownWindow ? " own" : "") + "] ";
    }
    return text;
  }
  size_t Count() {
    std::scoped_lock lock(m_lock);
    return m_changes.size();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<platform::FocusChange> m_changes;
};

class X11FocusWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_display.Start()) << "no Xvfb"; }
  PrivateDisplay m_display;
};

TEST_F(X11FocusWatcherTest, FollowsTheWindowManagersActiveWindowAndListsTheOpenPrograms) {
  // A window of this very program counts as its own, by its class.
  ManagedWindows desk({"Alpha", "Beta", "Kestrel"});
  ASSERT_EQ(desk.Error(), "");
  TestWindows& windows = desk.Windows();
  const auto alpha = desk[0], beta = desk[1], own = desk[2];

  Reports reports;
  auto watcher = platform::MakeFocusWatcher(reports.Callback());
  ASSERT_TRUE(watcher);
  EXPECT_EQ(watcher->Source(), platform::FocusWatcherSource::X11ActiveWindow);
  ASSERT_TRUE(PollUntil([&] { return watcher->Available(); })) << "openbox publishes _NET_ACTIVE_WINDOW";

  const struct {
    ::Window window;
    std::wstring application;
    bool own;
  } steps[] = {{alpha, L"Alpha", false}, {beta, L"Beta", false}, {own, L"Kestrel", true}, {alpha, L"Alpha", false}};
  for (const auto& step : steps) {
    windows.Activate(step.window);
    EXPECT_TRUE(reports.WaitForLast(step.application, step.own)) << reports.Dump();
  }
  const std::vector<std::wstring> expected = {L"Alpha", L"Beta"};
  EXPECT_TRUE(PollUntil([&] { return watcher->OpenApplications() == expected; }));

  // A closed program leaves the list.
  windows.Destroy(beta);
  const std::vector<std::wstring> left = {L"Alpha"};
  EXPECT_TRUE(PollUntil([&] { return watcher->OpenApplications() == left; }));
}

TEST_F(X11FocusWatcherTest, RepeatsOfTheSameProgramAreNotReported) {
  ManagedWindows desk({"Alpha", "Alpha", "Beta"});
  ASSERT_EQ(desk.Error(), "");
  TestWindows& windows = desk.Windows();
  const auto first = desk[0], second = desk[1], other = desk[2];
  ASSERT_TRUE(windows.BringToFront(other));

  Reports reports;
  auto watcher = platform::MakeFocusWatcher(reports.Callback());
  ASSERT_TRUE(reports.WaitForLast(L"Beta")) << reports.Dump();
  windows.Activate(first);
  ASSERT_TRUE(reports.WaitForLast(L"Alpha")) << reports.Dump();
  const size_t before = reports.Count();
  // Another window of the same program, then a different program: the
  // second window brings no report of its own.
  ASSERT_TRUE(windows.BringToFront(second));
  windows.Activate(other);
  ASSERT_TRUE(reports.WaitForLast(L"Beta")) << reports.Dump();
  EXPECT_EQ(reports.Count(), before + 1) << reports.Dump();
}

TEST_F(X11FocusWatcherTest, FramesGoneWindowsAndNoWindowManager) {
  TestWindows windows;
  ASSERT_TRUE(windows.Open());
  Reports reports;
  auto watcher = platform::MakeFocusWatcher(reports.Callback());
  ASSERT_TRUE(watcher);
  // No window manager says it keeps the property: the dialog says so.
  EXPECT_FALSE(watcher->Available());

  // A frame as a reparenting window manager makes it: no class of its own,
  // the program's window inside.
  const auto frame = windows.Make("");
  windows.Make("Gamma", frame);
  const auto plain = windows.Make("Alpha");
  const auto other = windows.Make("Beta");
  const ::Window gone = windows.Make("Delta");
  windows.Destroy(gone);
  // No window at all in front (the focus between two windows) is no
  // report: the step after it shows that nothing came in between.
  const struct {
    ::Window active;
    std::wstring application;
  } steps[] = {{plain, L"Alpha"}, {frame, L"Gamma"}, {gone, L""}, {plain, L"Alpha"}, {None, L""}, {other, L"Beta"}};
  for (const auto& step : steps) {
    windows.SetActiveProperty(step.active);
    if (step.active != None) {
      EXPECT_TRUE(reports.WaitForLast(step.application)) << reports.Dump();
    }
  }
  EXPECT_EQ(reports.Dump(), "[Alpha] [Gamma] [] [Alpha] [Beta] ");

  // A window manager that comes later is followed from then on.
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running());
  EXPECT_TRUE(PollUntil([&] { return watcher->Available(); }));
}

// At login the window manager and Kestrel start together: whichever comes
// first, and however far the window manager has got when the watcher
// connects, the watcher must end up following it.  Each try is a fresh X
// server, as a login is; the two start from two threads at once, in
// alternating order, so that the tries land at different points of the
// window manager's start.
TEST_F(X11FocusWatcherTest, FollowsAWindowManagerStartedTogetherWithIt) {
  constexpr int kTries = 20;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt + 1));
    PrivateDisplay display;
    ASSERT_TRUE(display.Start()) << "no Xvfb";
    Reports reports;
    std::optional<desktop::Openbox> openbox;
    std::unique_ptr<platform::FocusWatcher> watcher;
    const std::function<void()> startOpenbox = [&] { openbox.emplace(); };
    const std::function<void()> startWatcher = [&] { watcher = platform::MakeFocusWatcher(reports.Callback()); };
    std::thread second(attempt % 2 ? startOpenbox : startWatcher);
    (attempt % 2 ? startWatcher : startOpenbox)();
    second.join();
    ASSERT_TRUE(openbox->Running());
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(PollUntil([&] { return watcher->Available(); })) << "openbox publishes _NET_ACTIVE_WINDOW";

    TestWindows windows;
    const auto alpha = windows.Make("Alpha");
    const auto beta = windows.Make("Beta");
    for (auto window : {alpha, beta}) ASSERT_TRUE(windows.WaitManaged(window, kWaitMs));
    for (const auto& [window, application] : {std::pair{alpha, L"Alpha"}, std::pair{beta, L"Beta"}}) {
      windows.Activate(window);
      ASSERT_TRUE(reports.WaitForLast(application)) << reports.Dump();
    }
  }
}

// What a window manager writes while it starts comes in a burst, its list
// of features somewhere in it or last.  However the burst falls on the
// watcher's reading of its connection, the last word counts at once, not
// when the next change of anything on the root comes in (at login nothing
// may come for a long time).  Without a window manager, the test writes
// the root's properties itself: another property, then after a spread of
// a few microseconds (a different one each round, so that the rounds land
// on every point of the watcher's loop) the list, put up or taken away;
// nothing follows it until the watcher has seen it.
TEST_F(X11FocusWatcherTest, TheLastChangeOfABurstIsSeenWithoutWaitingForTheNext) {
  TestWindows windows;
  ASSERT_TRUE(windows.Open());
  Reports reports;
  auto watcher = platform::MakeFocusWatcher(reports.Callback());
  ASSERT_TRUE(watcher);
  const std::vector<std::string> features = {"_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW"};
  constexpr int kRounds = 1000;
  for (int round = 0; round < kRounds; ++round) {
    const bool up = round % 2 == 0;
    windows.SetOtherRootProperty(round);
    windows.Flush();
    const auto spread = std::chrono::steady_clock::now() + std::chrono::microseconds(round % 150);
    while (std::chrono::steady_clock::now() < spread) {
    }
    windows.SetSupported(up ? features : std::vector<std::string>{});
    windows.Flush();
    ASSERT_TRUE(PollUntil([&] { return watcher->Available() == up; })) << "round " << round;
  }
}

// A window manager that takes over from another (openbox --replace, or a
// desktop session starting its own) and one started long after Kestrel:
// both are followed from then on.
TEST_F(X11FocusWatcherTest, FollowsAWindowManagerThatReplacesTheFirstOrComesLate) {
  Reports reports;
  auto watcher = platform::MakeFocusWatcher(reports.Callback());
  ASSERT_TRUE(watcher);
  TestWindows windows;
  const auto alpha = windows.Make("Alpha");
  const auto beta = windows.Make("Beta");
  EXPECT_FALSE(watcher->Available());
  desktop::Openbox first;
  ASSERT_TRUE(first.Running());
  ASSERT_TRUE(PollUntil([&] { return watcher->Available(); }));
  for (auto window : {alpha, beta}) ASSERT_TRUE(windows.WaitManaged(window, kWaitMs));
  windows.Activate(alpha);
  ASSERT_TRUE(reports.WaitForLast(L"Alpha")) << reports.Dump();

  // The new one owns the selection once the old one has let it go; the old
  // one then exits by itself, taking its list of features with it.
  const ::Window firstCheck = windows.RootWindowProperty("_NET_SUPPORTING_WM_CHECK");
  desktop::DesktopProgram replacement({"openbox", "--sm-disable", "--replace"}, "WM_S0");
  ASSERT_TRUE(replacement.Running());
  ASSERT_TRUE(PollUntil([&] {
    const ::Window check = windows.RootWindowProperty("_NET_SUPPORTING_WM_CHECK");
    return check != None && check != firstCheck;
  }));
  EXPECT_TRUE(PollUntil([&] { return watcher->Available(); }));
  for (auto window : {alpha, beta}) ASSERT_TRUE(windows.WaitManaged(window, kWaitMs));
  for (const auto& [window, application] : {std::pair{beta, L"Beta"}, std::pair{alpha, L"Alpha"}}) {
    // The new window manager takes the windows over in its own time and
    // drops an activation asked before that: ask again, as a user clicks
    // again.
    EXPECT_TRUE(PollUntil([&] {
      windows.Activate(window);
      return PollUntil([&] { return windows.Active() == window; }, std::chrono::milliseconds(500));
    }));
    EXPECT_TRUE(reports.WaitForLast(application)) << reports.Dump();
  }
}

TEST_F(X11FocusWatcherTest, WithoutADisplayNothingIsAvailable) {
  m_display.Stop();
  Reports reports;
  auto watcher = platform::MakeFocusWatcher(reports.Callback());
  ASSERT_TRUE(watcher);
  EXPECT_FALSE(watcher->Available());
  EXPECT_EQ(watcher->Source(), platform::FocusWatcherSource::Unavailable);
  EXPECT_TRUE(watcher->OpenApplications().empty());
}

}  // namespace
