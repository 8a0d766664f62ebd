// The X11 watcher of the program in front, on an X server of the test's
// own: with openbox carrying out the activations as a user's clicks would,
// and without a window manager, where the test writes the root's property
// itself to reach the cases a window manager rarely shows (a frame named
// as active, a window that is gone).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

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
