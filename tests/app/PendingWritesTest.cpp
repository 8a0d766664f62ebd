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
#include "store/PendingWriteRecord.h"
#include "store/SettingsStore.h"
#include "tests/common/TempFolder.h"

namespace {

using std::chrono::milliseconds;
using Clock = PendingWrites::Clock;

constexpr DeviceTask kKeys = DeviceTask::WriteKeyAssignments;
constexpr DeviceTask kLighting = DeviceTask::WriteLighting;
constexpr DeviceTask kKeyLights = DeviceTask::WriteKeyLights;
constexpr DeviceTask kReset = DeviceTask::ResetDevice;
using Tasks = std::vector<DeviceTask>;

// A store in a folder of its own that keeps notes of what is owed.
struct NotedStore {
  explicit NotedStore(const char* name) : folder(name) {
    if (!folder.IsValid()) return;
    folder.MakeFolder("db");
    opened = store.Open(folder.WideFolder(), L"Kestrel K87") && PendingWriteRecord::Attach(store);
  }
  bool Ready() const { return opened; }

  const TempFolder folder;
  SettingsStore store;
  bool opened = false;
};

// Refuses `task` at `now` and returns when its next try came due: the
// first moment at which TakeDue hands it out, which must not be earlier
// than `wait` after the refusal.
void RefuseAndExpectTryAfter(PendingWrites& pending, DeviceTask task, Clock::time_point& now, milliseconds wait) {
  pending.End(pending.Begin(task), false, now);
  EXPECT_TRUE(pending.RetryScheduled());
  EXPECT_TRUE(pending.TakeDue(now + wait - milliseconds(1)).empty()) << "tried before " << wait.count() << " ms";
  now += wait;
  EXPECT_EQ(pending.TakeDue(now), Tasks{task}) << "not tried after " << wait.count() << " ms";
  EXPECT_FALSE(pending.RetryScheduled());
  EXPECT_TRUE(pending.AnyPending()) << "a write on its way again is still owed";
}

TEST(PendingWritesTest, RefusedWritesAreTriedAgainWithWaitsThatDoubleUpToThirtySeconds) {
  for (const DeviceTask task : {kKeys, kLighting, kKeyLights}) {
    SCOPED_TRACE(TaskCode(task));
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
  ASSERT_EQ(pending.TakeDue(now), Tasks{kKeys});
  pending.End(pending.Begin(kKeys), false, now);
  pending.End(pending.Begin(kLighting), false, now);
  EXPECT_EQ(pending.RetryDelay(kKeys), milliseconds(2000));
  EXPECT_EQ(pending.RetryDelay(kLighting), milliseconds(1000));
  EXPECT_EQ(pending.TakeDue(now + milliseconds(1000)), Tasks{kLighting});
  EXPECT_EQ(pending.TakeDue(now + milliseconds(2000)), Tasks{kKeys});
}

TEST(PendingWritesTest, AKeyboardThatComesBackGetsEverythingAtOnceTheResetFirst) {
  PendingWrites pending;
  Clock::time_point now{};
  pending.Missed(kLighting);
  pending.Missed(kReset);
  for (int i = 0; i < 4; ++i) pending.End(pending.Begin(kKeys), false, now);
  ASSERT_EQ(pending.RetryDelay(kKeys), milliseconds(8000));
  EXPECT_EQ(pending.TakeAll(), (Tasks{kReset, kKeys, kLighting}));
  EXPECT_FALSE(pending.RetryScheduled()) << "no try waits for a schedule the keyboard has left";
  EXPECT_TRUE(pending.AnyPending());
  EXPECT_TRUE(pending.TakeAll().empty());
  for (const DeviceTask task : {kReset, kKeys}) pending.End(pending.Begin(task), true, now);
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

// A mode chosen while the keyboard was away reaches it only if the write
// that catches up selects it: that write may be the one of a brightness
// change made after the mode was picked.
TEST(PendingWritesTest, ALightWriteTheKeyboardMissedSelectsTheModeWhenItComesBack) {
  PendingWrites pending;
  Clock::time_point now{};
  pending.Missed(kLighting);
  ASSERT_EQ(pending.TakeAll(), Tasks{kLighting});
  PendingWrites::Attempt attempt = pending.Begin(kLighting);
  EXPECT_TRUE(attempt.wholeLight);
  pending.End(attempt, true, now);
  EXPECT_FALSE(pending.Begin(kLighting).wholeLight) << "once through, parameters go alone again";
  pending.Missed(kKeys);
  EXPECT_FALSE(pending.Begin(kLighting).wholeLight) << "missed keys leave the light alone";
}

TEST(PendingWritesTest, OnlyTheFirstRefusalOfARunIsTold) {
  PendingWrites pending;
  Clock::time_point now{};
  EXPECT_FALSE(pending.End(pending.Begin(kKeys), true, now));
  EXPECT_TRUE(pending.End(pending.Begin(kKeys), false, now));
  EXPECT_FALSE(pending.End(pending.Begin(kKeys), false, now));
  EXPECT_FALSE(pending.End(pending.Begin(kLighting), false, now));
}

// The store notes owed writes under their tasks' numbers, and a note left
// by an earlier run must name the same write in this one: each change the
// store noted comes back as the write that carries it, the light whole,
// and the write that went through takes the note away.
TEST(PendingWritesTest, TheStoresNotesComeBackAsTheWritesThatCarryThem) {
  NotedStore noted("kestrel-pending");
  ASSERT_TRUE(noted.Ready());
  SettingsStore& store = noted.store;
  Profile profile;
  profile.name = L"Profile 1";
  const int profileId = store.DbAddProfile(profile);
  LightSetting light;
  light.profile = 1;
  light.mode = 1;
  light.brightness = 4;
  ASSERT_GT(store.DbAddLight(light), 0);
  ASSERT_TRUE(PendingWriteRecord::Kinds(store).empty());

  // One change of each kind the keyboard holds.
  store.DbSaveKeyAssignment({0, profileId, 0, 4, 7, L"layout", 1, 0x40, 0, 0, L"desc"});
  store.DbGetLight(1, 1, light);
  light.brightness = 1;
  store.DbUpdateLight(1, 1, light);
  std::vector<KeyLight> colours(1);
  colours[0].light_id = 1;
  colours[0].key_code = 4;
  colours[0].key_rgb = 0xFF;
  store.DbReplaceKeyLights(colours);
  ASSERT_EQ(PendingWriteRecord::Kinds(store).size(), 3U);

  PendingWrites pending;
  pending.UseStore(&store);
  EXPECT_TRUE(pending.AnyPending());
  const Tasks owed = pending.TakeAll();
  EXPECT_EQ(owed, (Tasks{kKeys, kLighting, kKeyLights}));
  Clock::time_point now{};
  for (const DeviceTask task : owed) {
    const PendingWrites::Attempt attempt = pending.Begin(task);
    EXPECT_EQ(attempt.wholeLight, task == kLighting) << "an earlier run's light is selected again";
    pending.End(attempt, true, now);
  }
  EXPECT_FALSE(pending.AnyPending());
  EXPECT_TRUE(PendingWriteRecord::Kinds(store).empty()) << "a write that went through left its note";
}

// A run that ends while a write is on its way (a crash between a light
// mode and its parameters) leaves the kind owed to the next run, also when
// nothing of it had changed; the light is then selected again.
TEST(PendingWritesTest, AWriteCutOffOnItsWayIsOwedToTheNextRun) {
  for (const DeviceTask task : {kKeys, kLighting, kKeyLights}) {
    SCOPED_TRACE(TaskCode(task));
    NotedStore noted("kestrel-pending-cut");
    ASSERT_TRUE(noted.Ready());
    {
      PendingWrites run;
      run.UseStore(&noted.store);
      run.Begin(task);
    }
    PendingWrites next;
    next.UseStore(&noted.store);
    ASSERT_EQ(next.TakeAll(), Tasks{task});
    const PendingWrites::Attempt attempt = next.Begin(task);
    EXPECT_EQ(attempt.wholeLight, task == kLighting);
    next.End(attempt, true, Clock::time_point{});
    EXPECT_TRUE(PendingWriteRecord::Kinds(noted.store).empty());
  }
}

// While another program streams its colours the keyboard does not show the
// stored light, though nothing of it changed: a run that ends then leaves
// a note, so that the next run sends the light whole; a light write that
// goes through takes the note away, and a stream after it notes again.
TEST(PendingWritesTest, AStreamLeavesTheLightOwedToTheNextRunUntilALightWriteGoesThrough) {
  NotedStore noted("kestrel-pending-stream");
  ASSERT_TRUE(noted.Ready());
  SettingsStore& store = noted.store;
  Clock::time_point now{};
  {
    PendingWrites run;
    run.UseStore(&store);
    run.LightCoveredByStream();
    EXPECT_FALSE(run.AnyPending()) << "the streaming program gives the light back itself";
    EXPECT_EQ(PendingWriteRecord::Kinds(store), std::vector<int>{TaskCode(kLighting)});
    run.End(run.Begin(kLighting), true, now);
    EXPECT_TRUE(PendingWriteRecord::Kinds(store).empty()) << "the stored light went back";
    run.LightCoveredByStream();
    EXPECT_EQ(PendingWriteRecord::Kinds(store), std::vector<int>{TaskCode(kLighting)}) << "a second stream";
  }
  // The run ended during the stream: the next one owes the light whole.
  PendingWrites next;
  next.UseStore(&store);
  EXPECT_TRUE(next.AnyPending());
  ASSERT_EQ(next.TakeAll(), Tasks{kLighting});
  const PendingWrites::Attempt attempt = next.Begin(kLighting);
  EXPECT_TRUE(attempt.wholeLight);
  next.End(attempt, true, now);
  EXPECT_TRUE(PendingWriteRecord::Kinds(store).empty());
}

}  // namespace
