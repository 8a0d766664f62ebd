// The periodic timer: its clock thread posts one tick at a time to the
// target, and the tick runs where the target's loop delivers it.
#include "toolkit/core/PlumeTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Stands in for a window: records what the clock threads post.
class RecordingTarget : public platform::MessageTarget {
 public:
  void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    (void)lParam;
    std::scoped_lock lock(m_mutex);
    m_posts.push_back({message, static_cast<unsigned>(wParam)});
    m_changed.notify_all();
  }
  // Waits until at least n posts came; returns how many there are.
  size_t WaitForPosts(size_t n, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, limit, [&] { return m_posts.size() >= n; });
    return m_posts.size();
  }
  size_t Count() {
    std::scoped_lock lock(m_mutex);
    return m_posts.size();
  }
  std::pair<uint32_t, unsigned> Last() {
    std::scoped_lock lock(m_mutex);
    return m_posts.back();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::pair<uint32_t, unsigned>> m_posts;
};

class CountingTimer : public PlumeTimer {
 public:
  ~CountingTimer() override { KillTimer(); }
  void OnMTimer(unsigned id) override {
    lastId = id;
    if (std::this_thread::get_id() != m_creator) offThread = true;
    ++ticks;
  }
  void OnMTimer(unsigned id, const std::wstring& name) override {
    lastName = name;
    if (killFromTick) KillTimer(id);
  }
  int ticks = 0;
  unsigned lastId = 0;
  std::wstring lastName;
  bool offThread = false;
  bool killFromTick = false;

 private:
  std::thread::id m_creator = std::this_thread::get_id();
};

}  // namespace

TEST(PlumeTimer, PostsOneTickAtATimeAndRunsItWhereItIsDelivered) {
  RecordingTarget target;
  CountingTimer timer;
  timer.SetTickTarget(&target);
  const unsigned id = timer.SetTimer(5, L"blink", 3);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(timer.GetTimerName(id), L"blink");
  EXPECT_EQ(PlumeTimer::GetMiraTimer(id), &timer);

  ASSERT_EQ(target.WaitForPosts(1), 1u);
  EXPECT_EQ(target.Last(), std::make_pair(kMsgPlumeTick, id));
  // Undelivered for twenty periods: still that one post, no backlog.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(target.Count(), 1u);
  EXPECT_EQ(timer.ticks, 0);

  timer.DeliverTick(id);
  EXPECT_EQ(timer.ticks, 1);
  EXPECT_EQ(timer.lastId, id);
  EXPECT_EQ(timer.lastName, L"blink");
  EXPECT_FALSE(timer.offThread);
  // Delivered, the clock posts the next one.
  EXPECT_EQ(target.WaitForPosts(2), 2u);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(target.Count(), 2u);

  EXPECT_EQ(timer.KillTimer(id), 0u);
  EXPECT_EQ(PlumeTimer::GetMiraTimer(id), nullptr);
  // The tick posted before the kill arrives late and is dropped.
  timer.DeliverTick(id);
  EXPECT_EQ(timer.ticks, 1);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(target.Count(), 2u);
}

TEST(PlumeTimer, KillByNameAndAllAZeroPeriodAndNoTarget) {
  RecordingTarget target;
  CountingTimer timer;
  EXPECT_EQ(timer.SetTimer(10, L"a"), 0u);  // nowhere to post to yet
  timer.SetTickTarget(&target);
  EXPECT_EQ(timer.SetTimer(0), 0u);
  const unsigned a = timer.SetTimer(10, L"a");
  const unsigned b = timer.SetTimer(10, L"b");
  const unsigned c = timer.SetTimer(10, L"b");
  EXPECT_EQ(timer.KillTimer(L"b"), 1u);
  EXPECT_TRUE(timer.GetTimerIsRun(a));
  EXPECT_FALSE(timer.GetTimerIsRun(b));
  EXPECT_FALSE(timer.GetTimerIsRun(c));
  EXPECT_FALSE(timer.GetTimerIsRun(L"b"));
  EXPECT_EQ(timer.KillTimer(), 0u);
  EXPECT_FALSE(timer.GetTimerIsRun(a));
}

TEST(PlumeTimer, ATickMayKillItsOwnTimer) {
  RecordingTarget target;
  CountingTimer timer;
  timer.SetTickTarget(&target);
  timer.killFromTick = true;
  const unsigned id = timer.SetTimer(2, L"once");
  ASSERT_EQ(target.WaitForPosts(1), 1u);
  timer.DeliverTick(id);
  EXPECT_EQ(timer.ticks, 1);
  EXPECT_FALSE(timer.GetTimerIsRun(id));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(target.Count(), 1u);
}
