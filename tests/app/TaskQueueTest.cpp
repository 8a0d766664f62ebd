// The task queue tells a task that waits from one that has started: a light
// change made while a light write runs must queue another write, since the
// running one has read the older setting.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

// A write that starts carries the waiting writes of its kind, up to the
// first task that must keep its place between writes (a reset here): the
// carried ones stay in line, no longer count as waiting, and hand over what
// they ask of the protocol.
TEST(TaskQueue, AStartedWriteCarriesTheWaitingWritesOfItsKindUpToAReset) {
  constexpr DeviceTask kReset = DeviceTask::ResetDevice;
  TaskQueue queue;
  queue.Push(kLight);
  queue.Push(kKeys);
  queue.Push(DeviceRequest::NewLightMode());
  queue.Push(kLight);
  queue.Push(kReset);
  queue.Push(kLight);
  queue.MarkFrontStarted();
  const auto keepsOrder = [](DeviceTask task) { return task == kReset; };
  const std::vector<DeviceRequest> carried = queue.CarryWaiting(kLight, 7, keepsOrder);
  ASSERT_EQ(carried.size(), 2U);
  EXPECT_TRUE(carried[0].newLightMode) << "the new mode goes with the write that carries it";
  EXPECT_FALSE(carried[1].newLightMode);
  EXPECT_TRUE(queue.IsWaiting(kLight)) << "the light write after the reset still waits";
  EXPECT_EQ(queue.Size(), 6U) << "carried writes keep their place";
  const std::vector<std::uint64_t> carriers = [&] {
    std::vector<std::uint64_t> seen;
    while (const auto front = queue.Front()) {
      seen.push_back(front->carrier);
      queue.PopFront();
    }
    return seen;
  }();
  EXPECT_EQ(carriers, (std::vector<std::uint64_t>{0, 0, 7, 7, 0, 0}));

  // Carried once, a write is not carried again by a later one.
  queue.Push(kKeys);
  queue.Push(kKeys);
  queue.MarkFrontStarted();
  EXPECT_EQ(queue.CarryWaiting(kKeys, 8, keepsOrder).size(), 1U);
  EXPECT_FALSE(queue.IsWaiting(kKeys));
  EXPECT_TRUE(queue.CarryWaiting(kKeys, 9, keepsOrder).empty());
}

}  // namespace
