// The task queue tells a task that waits from one that has started: a light
// change made while a light write runs must queue another write, since the
// running one has read the older setting.
#include <gtest/gtest.h>

#include "app/TaskQueue.h"

namespace {

constexpr DeviceTask kLight = DeviceTask::WriteLighting;
constexpr DeviceTask kKeys = DeviceTask::WriteKeyAssignments;

TEST(TaskQueue, OnlyATaskThatHasNotStartedCountsAsWaiting) {
  TaskQueue queue;
  EXPECT_FALSE(queue.IsWaiting(kLight));
  queue.Push(kLight);
  EXPECT_TRUE(queue.IsWaiting(kLight));
  queue.MarkFrontStarted();
  EXPECT_FALSE(queue.IsWaiting(kLight)) << "the running write has read the store already";
  EXPECT_FALSE(queue.Empty()) << "a running task still shows as queued";
  queue.Push(kKeys);
  EXPECT_FALSE(queue.IsWaiting(kLight));
  EXPECT_TRUE(queue.IsWaiting(kKeys));
  queue.Push(kLight);
  EXPECT_TRUE(queue.IsWaiting(kLight));
  // The next task has not started when the first one ends.
  queue.PopFront();
  EXPECT_TRUE(queue.IsWaiting(kKeys));
  queue.MarkFrontStarted();
  EXPECT_FALSE(queue.IsWaiting(kKeys));
  EXPECT_TRUE(queue.IsWaiting(kLight));
  queue.PopFront();
  queue.PopFront();
  EXPECT_TRUE(queue.Empty());
  // Marking an empty queue marks nothing that a later task inherits.
  queue.MarkFrontStarted();
  queue.Push(kLight);
  EXPECT_TRUE(queue.IsWaiting(kLight));
}

}  // namespace
