#pragma once
// A user's hand for the moments a modal loop (a menu, a dialog, a message
// box) owns the thread: lists of steps run by a timer of a hidden window of
// its own, each step once what it needs holds (a window shown, the keyboard
// in it, the last key read), never after a guessed time.  A timer leaves the
// window system reading input between steps, where a chain of posted work
// would keep the pointer's events waiting until it ended.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "Deadline.h"
#include "platform/LoopProgress.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "platform/Window.h"

// The first shown window of the program titled `title`, or 0.
inline platform::WindowHandle ShownWindow(const std::wstring& title) {
  for (platform::WindowHandle handle : platform::FindWindowsByTitle(title)) {
    const platform::Window* window = platform::WindowFromHandle(handle);
    if (window && window->IsVisible()) return handle;
  }
  return 0;
}

// Steps that run one after the other, each when its condition holds.
class StepList {
 public:
  // `run` happens at the first tick where `ready` holds.
  StepList& When(std::string what, std::function<bool()> ready, std::function<void()> run = {}) {
    m_steps.push_back({std::move(what), std::move(ready), std::move(run)});
    return *this;
  }
  StepList& Then(std::function<void()> run) { return When("", [] { return true; }, std::move(run)); }
  // Made-up input; the next step waits until a window of the program has
  // read it, so a press is never taken for part of the move before it.
  // `send` returns whether it sent anything (nothing: no wait).
  StepList& Input(const std::string& what, std::function<bool()> send) {
    auto before = std::make_shared<uint64_t>(0);
    auto sent = std::make_shared<bool>(false);
    Then([before, sent, send] {
      *before = platform::InputEventsRead();
      *sent = send();
      // Every event it causes is queued now and read before the next tick.
      platform::SyncWithServer();
    });
    return When(what + " read", [before, sent] { return !*sent || platform::InputEventsRead() > *before; });
  }
  // A key pressed and released in one go, as a quick typist does.  A key
  // held until the program has read its press stays down as long as the
  // program is busy, and after a moment the server repeats it into
  // whichever window has the keyboard by then.  The round trip queues both
  // events, and the loop reads the queue at once.
  StepList& Key(int virtualKey) {
    return Input("key", [virtualKey] {
      return platform::SynthesizeKey(virtualKey, true) && platform::SynthesizeKey(virtualKey, false);
    });
  }
  // A click at a screen point worked out when the step runs.
  StepList& Click(std::function<platform::Point()> where, int button = 1) {
    auto point = std::make_shared<platform::Point>();
    Then([point, where] { *point = where(); });
    return ClickAtPoint(point, button);
  }
  // A click at a point of the shown window titled `title`, worked out from
  // its rectangle on the screen.  The step waits for the window (one may go
  // between two steps: a menu taking its choice, a dialog closing), and one
  // that never shows fails the test like any step that never comes.
  StepList& ClickIn(const std::wstring& title, std::function<platform::Point(const platform::Rect&)> at,
                    int button = 1) {
    auto point = std::make_shared<platform::Point>();
    std::string what;
    for (wchar_t c : title) what += static_cast<char>(c);
    // Nothing is read between a step's condition and its work, so the
    // window found shown is still there.
    When(what + " shown", [title] { return ShownWindow(title) != 0; },
         [title, at, point] { *point = at(platform::WindowFromHandle(ShownWindow(title))->GetWindowRect()); });
    return ClickAtPoint(point, button);
  }
  // The steps of a click at `point`, set by the step before.
  StepList& ClickAtPoint(const std::shared_ptr<platform::Point>& point, int button) {
    // A move to where the pointer already is makes no event, and a window
    // shown under a resting pointer has seen no move yet: a hand comes from
    // a pixel beside.
    Input("pointer beside", [point] {
      const platform::Point now = platform::GetCursorPos();
      return now.x == point->x && now.y == point->y && platform::SynthesizeMouseMove(point->x + 1, point->y);
    });
    Input("pointer move", [point] { return platform::SynthesizeMouseMove(point->x, point->y); });
    When("a press of its own", [button, point] { return PressSpacing::Get().Due(button, point->x, point->y); },
         [button, point] { PressSpacing::Get().Pressed(button, point->x, point->y); });
    Input("button down", [button] { return platform::SynthesizeButton(button, true); });
    return Input("button up", [button] { return platform::SynthesizeButton(button, false); });
  }
  // Waits until the loop has read all the server has sent up to now (a
  // window's move to its place, say): a round trip queues it all, and the
  // loop reads the queue before the next tick.
  StepList& Settle() {
    auto looked = std::make_shared<bool>(false);
    Then([] { platform::SyncWithServer(); });
    return When("the server's news read", [looked] {
      if (*looked) return true;
      *looked = true;
      return false;
    });
  }
  // The list may end unfinished without a failure: for watching that
  // something does NOT come.
  StepList& MayNeverComplete() {
    m_required = false;
    return *this;
  }
  // The list ends without a failure if `cancelled` holds before its first
  // step has run (what it would answer is over).  A list under way runs
  // to its end: a key pressed is released.
  StepList& Unless(std::function<bool()> cancelled) {
    m_cancelled = std::move(cancelled);
    return *this;
  }

 private:
  friend class StepScript;
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> run;
  };
  std::deque<Step> m_steps;
  bool m_required = true;
  std::function<bool()> m_cancelled;
};

class StepScript : public platform::WindowHandler {
 public:
  StepScript() : m_window(this) {
    platform::WindowCreateParams params;
    params.title = L"Test script";
    params.rect = {0, 0, 1, 1};
    m_window.Create(params);
    m_window.SetTimer(1, 15);
  }
  ~StepScript() override {
    m_window.KillTimer(1);
    m_window.Destroy();
  }
  StepScript(const StepScript&) = delete;
  StepScript& operator=(const StepScript&) = delete;

  // Starts a list beside the ones already running (a watch for a dialog
  // and a watch for the menu that opens it run side by side).  A step that
  // waits longer than the tests' deadline fails the test and ends its list.
  StepList& Run() {
    m_lists.emplace_back();
    m_lists.back().since = std::chrono::steady_clock::now();
    return m_lists.back().list;
  }
  // The first shown window titled `title`, or 0.
  static platform::WindowHandle Shown(const std::wstring& title) { return ShownWindow(title); }
  // Whether the shown window titled `title` holds the pointer and the
  // keyboard.  A drop-down takes them once the server has put it on the
  // screen, a moment after it shows: keys typed before then go to the
  // window under it.
  static bool HoldsInput(const std::wstring& title) {
    const platform::Window* window = platform::WindowFromHandle(ShownWindow(title));
    return window && window->HasInputGrab();
  }
  // Steps that wait for a window titled `title` to show with the keyboard
  // in it (typing goes there), then run `run` with it.
  StepList& WhenWindowTakesKeys(const std::wstring& title, std::function<void(platform::WindowHandle)> run = {}) {
    // A window is placed after it shows; the steps start from its place.
    // It may have gone meanwhile: `run` waits for it, never gets none.
    return Run()
        .When("window with the keyboard", [title] { return platform::HasKeyboardFocus(Shown(title)); })
        .Settle()
        .When("window still shown", [title] { return Shown(title) != 0; },
              [title, run] {
                if (run) run(Shown(title));
              });
  }
  // Steps that wait for a window titled `title` to show, then run `run`.
  StepList& WhenWindowShown(const std::wstring& title, std::function<void(platform::WindowHandle)> run = {}) {
    return Run()
        .When("window shown", [title] { return Shown(title) != 0; })
        .Settle()
        .When("window still shown", [title] { return Shown(title) != 0; },
              [title, run] {
                if (run) run(Shown(title));
              });
  }
  // Whether every list has run to its end.
  bool Done() const {
    for (const Running& running : m_lists) {
      const bool cancelled = !running.started && running.list.m_cancelled && running.list.m_cancelled();
      if (running.list.m_required && !cancelled && !running.list.m_steps.empty()) return false;
    }
    return true;
  }

  // Whether no list is under way (a key or button pressed by one may still
  // wait for its release).
  bool Idle() const {
    for (const Running& running : m_lists) {
      if (running.started) return false;
    }
    return true;
  }

  intptr_t OnWindowMessage(platform::Window& window, const platform::Message& message) override {
    if (message.message == platform::WM_TIMER) Tick();
    return window.DefaultProc(message);
  }

 private:
  struct Running {
    StepList list;
    std::chrono::steady_clock::time_point since;
    bool started = false;
  };
  void Tick() {
    if (m_ticking) return;
    m_ticking = true;
    const auto now = std::chrono::steady_clock::now();
    // Steps may start lists; std::list keeps the others in place meanwhile.
    for (auto it = m_lists.begin(); it != m_lists.end();) {
      std::deque<StepList::Step>& steps = it->list.m_steps;
      if (!it->started && it->list.m_cancelled && it->list.m_cancelled()) {
        it = m_lists.erase(it);
        continue;
      }
      // Every step that is ready runs now, in order, so a chain of quick
      // steps does not wait a tick each.
      while (!steps.empty() && steps.front().ready()) {
        StepList::Step step = std::move(steps.front());
        steps.pop_front();
        it->since = std::chrono::steady_clock::now();
        it->started = true;
        if (step.run) step.run();
      }
      if (steps.empty()) {
        it = m_lists.erase(it);
      } else if (now - it->since > std::chrono::milliseconds(kWaitMs)) {
        if (it->list.m_required) ADD_FAILURE() << "a scripted step never came: " << steps.front().what;
        it = m_lists.erase(it);
      } else {
        ++it;
      }
    }
    m_ticking = false;
  }

  platform::Window m_window;
  std::list<Running> m_lists;
  bool m_ticking = false;
};
