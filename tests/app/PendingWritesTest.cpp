// When the worker tries a refused write again: the waits double from one
// second up to thirty, start again after a write goes through or the
// keyboard comes back, and a refused light mode is selected again.  The
// clock is the test's own, so the order of the tries is checked, not the
// time they take.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/PendingWrites.h"
#include "device/DeviceTask.h"

namespace {

using std::chrono::milliseconds;
using Clock = PendingWrites::Clock;

const int kKeys = TaskCode(DeviceTask::WriteKeyAssignments);
const int kLighting = TaskCode(DeviceTask::WriteLighting);
const int kKeyLights = TaskCode(DeviceTask::WriteKeyLights);
const int kReset = TaskCode(DeviceTask::ResetDevice);

// Refuses `task` at `now` and returns when its next try came due: the
// first moment at which TakeDue hands it out, which must not be earlier
// than `wait` after the refusal.
void RefuseAndExpectTryAfter(PendingWrites& pending, int task, Clock::time_point& now, milliseconds wait) {
  pending.End(pending.Begin(task), false, now);
  EXPECT_TRUE(pending.RetryScheduled());
  EXPECT_TRUE(pending.TakeDue(now + wait - milliseconds(1)).empty()) << "tried before " << wait.count() << " ms";
  now += wait;
  EXPECT_EQ(pending.TakeDue(now), std::vector<int>{task}) << "not tried after " << wait.count() << " ms";
  EXPECT_FALSE(pending.RetryScheduled());
  EXPECT_TRUE(pending.AnyPending()) << "a write on its way again is still owed";
}

TEST(PendingWritesTest, RefusedWritesAreTriedAgainWithWaitsThatDoubleUpToThirtySeconds) {
  for (const int task : {kKeys, kLighting, kKeyLights}) {
    SCOPED_TRACE(task);
    PendingWrites pending;
    Clock::time_point now{};
    for (const int seconds : {1, 2, 4, 8, 16, 30, 30}) {
      RefuseAndExpectTryAfter(pending, task, now, milliseconds(seconds * 1000));
    }
    // Through at last: nothing is owed, and the next refusal waits a
    // second again.
    pending.End(pending.Begin(task), true, now);
    EXPECT_FALSE(pending.AnyPending());
    EXPECT_FALSE(pending.RetryScheduled());
    RefuseAndExpectTryAfter(pending, task, now, milliseconds(1000));
  }
}

TEST(PendingWritesTest, EachKindKeepsItsOwnWaits) {
  PendingWrites pending;
  Clock::time_point now{};
  pending.End(pending.Begin(kKeys), false, now);
  now += milliseconds(1000);
  ASSERT_EQ(pending.TakeDue(now), std::vector<int>{kKeys});
  pending.End(pending.Begin(kKeys), false, now);
  pending.End(pending.Begin(kLighting), false, now);
  EXPECT_EQ(pending.RetryDelay(kKeys), milliseconds(2000));
  EXPECT_EQ(pending.RetryDelay(kLighting), milliseconds(1000));
  EXPECT_EQ(pending.TakeDue(now + milliseconds(1000)), std::vector<int>{kLighting});
  EXPECT_EQ(pending.TakeDue(now + milliseconds(2000)), std::vector<int>{kKeys});
}

TEST(PendingWritesTest, AKeyboardThatComesBackGetsEverythingAtOnceTheResetFirst) {
  PendingWrites pending;
  Clock::time_point now{};
  pending.Missed(kLighting);
  pending.Missed(kReset);
  for (int i = 0; i < 4; ++i) pending.End(pending.Begin(kKeys), false, now);
  ASSERT_EQ(pending.RetryDelay(kKeys), milliseconds(8000));
  EXPECT_EQ(pending.TakeAll(), (std::vector<int>{kReset, kKeys, kLighting}));
  EXPECT_FALSE(pending.RetryScheduled()) << "no try waits for a schedule the keyboard has left";
  EXPECT_TRUE(pending.AnyPending());
  EXPECT_TRUE(pending.TakeAll().empty());
  for (const int task : {kReset, kKeys}) pending.End(pending.Begin(task), true, now);
  EXPECT_TRUE(pending.AnyPending()) << "the lighting has not gone through yet";
  pending.End(pending.Begin(kLighting), true, now);
  EXPECT_FALSE(pending.AnyPending());
  // Refused again on the new connection: a second, not sixteen.
  RefuseAndExpectTryAfter(pending, kKeys, now, milliseconds(1000));
}

TEST(PendingWritesTest, ARefusedLightWriteSelectsTheModeAgainUntilOneGoesThrough) {
  PendingWrites pending;
  Clock::time_point now{};
  EXPECT_FALSE(pending.Begin(kLighting).wholeLight);
  pending.End(pending.Begin(kLighting), false, now);
  // A later parameter write must select the mode too, not only the try.
  PendingWrites::Attempt attempt = pending.Begin(kLighting);
  EXPECT_TRUE(attempt.wholeLight);
  pending.End(attempt, false, now);
  attempt = pending.Begin(kLighting);
  EXPECT_TRUE(attempt.wholeLight);
  pending.End(attempt, true, now);
  EXPECT_FALSE(pending.Begin(kLighting).wholeLight);
  // Other kinds never ask for it.
  pending.End(pending.Begin(kKeys), false, now);
  EXPECT_FALSE(pending.Begin(kKeyLights).wholeLight);
}

TEST(PendingWritesTest, OnlyTheFirstRefusalOfARunIsTold) {
  PendingWrites pending;
  Clock::time_point now{};
  EXPECT_FALSE(pending.End(pending.Begin(kKeys), true, now));
  EXPECT_TRUE(pending.End(pending.Begin(kKeys), false, now));
  EXPECT_FALSE(pending.End(pending.Begin(kKeys), false, now));
  EXPECT_FALSE(pending.End(pending.Begin(kLighting), false, now));
}

}  // namespace
