// The worker thread's loop: it sleeps while there is nothing to do, steps
// once woken, and stops when asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/CThreadBasic.h"
#include "tests/common/Deadline.h"

namespace {

class CountingThread final : public CThreadBasic {
 public:
  ~CountingThread() override { Stop(); }
  std::atomic<int> steps{0};
  std::atomic<int> pending{0};

 protected:
  void RunStep() override {
    ++steps;
    if (pending > 0) --pending;
  }
  bool HasWork() override { return pending > 0; }
};

}  // namespace

TEST(CThreadBasic, SleepsWithoutWorkAndRunsOneStepPerTaskOnceWoken) {
  CountingThread thread;
  ASSERT_EQ(thread.Start(), 1);
  EXPECT_EQ(thread.Start(), 0);  // already running
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(thread.steps.load(), 0);

  thread.pending = 3;
  thread.Wake();
  EXPECT_TRUE(PollUntil([&] { return thread.steps.load() == 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(thread.steps.load(), 3);

  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  thread.pending = 1;
  thread.Wake();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(thread.steps.load(), 3);
}

TEST(CThreadBasic, WithoutLoopingRunsExactlyOneStep) {
  CountingThread thread;
  ASSERT_EQ(thread.Start(CThreadBasic::kDefaultPeriodMs, false), 1);
  EXPECT_TRUE(PollUntil([&] { return thread.steps.load() == 1; }));
  thread.Stop();
  EXPECT_EQ(thread.steps.load(), 1);
}

// A thread on a long schedule that always has work: its steps come a
// minute apart unless woken.
class ScheduledThread final : public CThreadBasic {
 public:
  ~ScheduledThread() override { Stop(); }
  std::atomic<int> steps{0};

 protected:
  void RunStep() override { ++steps; }
};

// A program's frame (or a task) that arrives between two ticks is taken at
// once, not at the next tick: a wake cuts the wait for the slot short, and
// one wake brings one step, not a burst.
TEST(CThreadBasic, AWakeBetweenTicksRunsTheNextStepAtOnce) {
  ScheduledThread thread;
  ASSERT_EQ(thread.Start(60000), 1);
  ASSERT_TRUE(PollUntil([&] { return thread.steps.load() == 1; }));
  for (int woken = 2; woken <= 4; ++woken) {
    thread.Wake();
    EXPECT_TRUE(PollUntil([&] { return thread.steps.load() == woken; })) << "wake " << woken - 1 << " brought no step before the next tick";
  }
  thread.Stop();
  EXPECT_EQ(thread.steps.load(), 4);
}
