// Messages and work posted from other threads reach the UI thread's loop, in
// order, and wake it; also through the MessageTarget interface core code
// holds.
#include <atomic>
#include <memory>
#include <thread>

#include "platform/MessageTarget.h"
#include "tests/common/Deadline.h"
#include "tests/toolkit/ForeignPointer.h"
#include "tests/toolkit/WindowTestSupport.h"

using namespace platform;

class ThreadedPostTest : public DisplayTest {
 protected:
  // A small window at the screen's corner, shown and painted once.
  static bool ShowSmallWindow(Window& window, const RecordingHandler& handler) {
    WindowCreateParams params;
    params.style = WS_POPUP | WS_VISIBLE;
    params.rect = {0, 0, 40, 40};
    return window.Create(params) && PumpUntil([&] { return handler.Count(WM_PAINT) > 0; });
  }
};

TEST_F(ThreadedPostTest, MessagesFromSeveralThreadsArriveInOrderPerThread) {
  RecordingHandler handler;
  Window window(&handler);
  WindowCreateParams params;
  params.title = L"Kestrel post test";
  params.style = WS_POPUP;
  params.rect = {0, 0, 20, 20};
  ASSERT_TRUE(window.Create(params));
  MessageTarget* target = &window;
  constexpr int kPerThread = 200;
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t) {
    posters.emplace_back([target, t] {
      for (int i = 0; i < kPerThread; ++i) target->PostMessage(kAppMessageFirst + t, i, t);
    });
  }
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(PumpUntil([&] {
    size_t n = 0;
    for (int t = 0; t < 3; ++t) n += handler.Count(kAppMessageFirst + t);
    return n == 3 * kPerThread;
  }));
  int next[3] = {0, 0, 0};
  for (const Message& m : handler.messages) {
    if (m.message < kAppMessageFirst || m.message > kAppMessageFirst + 2) continue;
    const int t = static_cast<int>(m.message - kAppMessageFirst);
    EXPECT_EQ(m.wParam, static_cast<uintptr_t>(next[t]++));
    EXPECT_EQ(m.lParam, t);
    EXPECT_TRUE(m.posted);
  }
}

TEST_F(ThreadedPostTest, APostWakesALoopThatIsWaiting) {
  RecordingHandler handler;
  Window window(&handler);
  WindowCreateParams params;
  params.style = WS_POPUP;
  params.rect = {0, 0, 20, 20};
  ASSERT_TRUE(window.Create(params));
  handler.onMessage = [](Window&, const Message& m, intptr_t&) {
    if (m.message == kAppMessageLast) PostQuitMessage(static_cast<int>(m.wParam));
    return false;
  };
  std::thread poster([&window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window.PostMessage(kAppMessageLast, 42, 0);
  });
  // The loop waits with no timer or paint pending; only the post can wake it.
  EXPECT_EQ(RunMessageLoop(), 42);
  poster.join();
}

TEST_F(ThreadedPostTest, PostingToAWindowThatIsGoneIsDropped) {
  RecordingHandler handler;
  auto window = std::make_unique<Window>(&handler);
  WindowCreateParams params;
  params.style = WS_POPUP;
  params.rect = {0, 0, 20, 20};
  ASSERT_TRUE(window->Create(params));
  const WindowHandle handle = window->GetHandle();
  std::thread poster([handle] { PostMessage(handle, kAppMessageFirst, 1, 0); });
  poster.join();
  window.reset();
  handler.messages.clear();
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(30);
  EXPECT_EQ(handler.Count(kAppMessageFirst), 0u);
}

TEST_F(ThreadedPostTest, InvalidationsFromAnotherThreadBecomePaints) {
  RecordingHandler handler;
  Window window(&handler);
  ASSERT_TRUE(ShowSmallWindow(window, handler));
  handler.messages.clear();
  Rect last;
  handler.onMessage = [&](Window& w, const Message& m, intptr_t&) {
    if (m.message == WM_PAINT) last = w.GetUpdateRect();
    return false;
  };
  std::atomic<bool> done{false};
  std::thread animator([&] {
    for (int i = 0; i < 200; ++i) {
      Rect r{i % 30, 5, i % 30 + 10, 15};
      window.Invalidate(&r);
    }
    Rect tail{30, 30, 100, 100};  // clipped to the client when painted
    window.Invalidate(&tail);
    done = true;
  });
  animator.join();
  ASSERT_TRUE(PumpUntil([&] { return done && last.right == 40; }));
  EXPECT_EQ(last.bottom, 40);
  EXPECT_GE(handler.Count(WM_PAINT), 1u);
}

// Work handed to the UI thread with PostToUi runs there, each poster's in the
// order it posted, also work posted while earlier work runs.
TEST_F(ThreadedPostTest, PostedWorkRunsOnTheUiThreadInOrder) {
  RecordingHandler handler;
  Window window(&handler);
  WindowCreateParams params;
  params.style = WS_POPUP;
  params.rect = {0, 0, 20, 20};
  ASSERT_TRUE(window.Create(params));
  const WindowHandle handle = window.GetHandle();
  const std::thread::id uiThread = std::this_thread::get_id();
  constexpr int kPerThread = 200;
  std::vector<int> ran[2];
  bool offThread = false;
  bool followUpRan = false;
  std::vector<std::thread> posters;
  for (int t = 0; t < 2; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        PostToUi(handle, [&, t, i] {
          offThread = offThread || std::this_thread::get_id() != uiThread;
          ran[t].push_back(i);
          // A step that posts its follow-up while the queue is being run.
          if (t == 0 && i == kPerThread - 1) PostToUi(handle, [&] { followUpRan = true; });
        });
      }
    });
  }
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(PumpUntil([&] { return followUpRan && ran[1].size() == kPerThread; }));
  EXPECT_FALSE(offThread);
  for (const std::vector<int>& sequence : ran) {
    ASSERT_EQ(sequence.size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(sequence[i], i);
  }
}

// Work for a window that goes before it runs is dropped with the window:
// it never runs, and what it holds is let go at once.
TEST_F(ThreadedPostTest, PostedWorkForAWindowThatIsGoneIsDropped) {
  RecordingHandler handler;
  auto window = std::make_unique<Window>(&handler);
  Window other(&handler);
  WindowCreateParams params;
  params.style = WS_POPUP;
  params.rect = {0, 0, 20, 20};
  ASSERT_TRUE(window->Create(params));
  ASSERT_TRUE(other.Create(params));
  auto held = std::make_shared<int>(7);
  bool droppedRan = false;
  std::thread poster([&, handle = window->GetHandle()] {
    PostToUi(handle, [&droppedRan, held] { droppedRan = *held == 7; });
  });
  poster.join();
  window.reset();
  EXPECT_EQ(held.use_count(), 1);
  bool markerRan = false;
  PostToUi(other.GetHandle(), [&] { markerRan = true; });
  ASSERT_TRUE(PumpUntil([&] { return markerRan; }));
  EXPECT_FALSE(droppedRan);
}

// Work is tied to its window's life: an item that ends the window (a quit
// request) takes the items queued behind it with it, and work posted while
// the window goes (from its WM_DESTROY, where its owner takes down what the
// work points at) never runs either, also not from a loop run meanwhile.
TEST_F(ThreadedPostTest, WorkQueuedBehindTheWindowsEndNeverRuns) {
  RecordingHandler handler;
  auto window = std::make_unique<Window>(&handler);
  Window other(&handler);
  WindowCreateParams params;
  params.style = WS_POPUP;
  params.rect = {0, 0, 20, 20};
  ASSERT_TRUE(window->Create(params));
  ASSERT_TRUE(other.Create(params));
  const WindowHandle handle = window->GetHandle();
  bool ranDuringDestroy = false;
  handler.onMessage = [&](Window& w, const Message& m, intptr_t&) {
    if (m.message == WM_DESTROY && w.GetHandle() == handle) {
      PostToUi(handle, [&] { ranDuringDestroy = true; });
      PumpMessages(0);
    }
    return false;
  };
  auto held = std::make_shared<int>(7);
  bool behindRan = false;
  std::thread poster([&] {
    PostToUi(handle, [&window] { window->Destroy(); });
    PostToUi(handle, [&behindRan, held] { behindRan = *held == 7; });
  });
  poster.join();
  bool markerRan = false;
  PostToUi(other.GetHandle(), [&] { markerRan = true; });
  ASSERT_TRUE(PumpUntil([&] { return markerRan && !window->Exists(); }));
  PostToUi(handle, [&] { behindRan = true; });
  // A fixed pause: work for a window that is gone must never run, and only
  // time can show an absence.
  PumpFor(30);
  EXPECT_FALSE(behindRan);
  EXPECT_FALSE(ranDuringDestroy);
  EXPECT_EQ(held.use_count(), 1);
}

// Input from the server that arrives just as the loop goes to sleep wakes it:
// each pointer move is sent a little later after the last one was handled,
// so that some arrive between the loop's last look at the connection and
// its wait.  The loop has no timer to wake it otherwise.
TEST_F(ThreadedPostTest, AnEventThatArrivesAsTheLoopGoesToSleepWakesIt) {
  RecordingHandler handler;
  Window window(&handler);
  ASSERT_TRUE(ShowSmallWindow(window, handler));
  std::atomic<int> moves{0};
  handler.onMessage = [&](Window&, const Message& m, intptr_t&) {
    if (m.message == WM_MOUSEMOVE) ++moves;
    if (m.message == kAppMessageLast) PostQuitMessage(0);
    return false;
  };
  constexpr int kRounds = 5000;
  std::atomic<int> stuckAt{-1};
  std::thread sender([&] {
    ForeignPointer pointer;
    for (int round = 1; round <= kRounds && stuckAt < 0; ++round) {
      if (!pointer.Open()) {
        stuckAt = 0;
        break;
      }
      // Spin a different short while each round, to land in the gap.
      const auto start = std::chrono::steady_clock::now();
      const auto spin = std::chrono::microseconds((round * 37) % 150);
      while (std::chrono::steady_clock::now() - start < spin) {
      }
      pointer.MoveTo(10 + round % 2 * 10, 20);
      if (!PollUntil([&] { return moves.load() >= round; }, std::chrono::milliseconds(kWaitMs),
                     std::chrono::milliseconds(0))) {
        stuckAt = round;
      }
    }
    window.PostMessage(kAppMessageLast, 0, 0);
  });
  RunMessageLoop();
  sender.join();
  EXPECT_EQ(stuckAt.load(), -1) << "a pointer move waited unseen in round " << stuckAt.load();
}
