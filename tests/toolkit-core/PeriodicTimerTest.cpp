// The periodic timer ticks controls on the UI thread, at its rate, without
// a backlog; a ticking control may be deleted from a handler, from its own
// tick and with its dialog, and is never called after that.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "CoreTestSupport.h"
#include "platform/SyntheticInput.h"
#include "toolkit/core/MPanel.h"

namespace {

using namespace platform;

class PeriodicTimer : public DisplayTest {};

// What the tickers of one test saw: which ones are gone, and every call
// that reached one of them after it was gone.
struct TickLog {
  std::set<unsigned> deleted;
  int callsAfterDelete = 0;
  int offThreadTicks = 0;
};

// Ticks (and asks for a redraw) on every periodic tick; runs `onTick` and
// reports a press to its parent as notification 77.
class Ticker : public TestControl {
 public:
  Ticker(MObject* parent, unsigned id, CRect rect, TickLog& log) : TestControl(parent, id, rect), m_log(log) {
    SetRunTimer(1);
  }
  ~Ticker() override { m_log.deleted.insert(m_id); }

  int OnControlTimer() override {
    Check();
    if (std::this_thread::get_id() != m_uiThread) ++m_log.offThreadTicks;
    ++ticks;
    UpdateControl(1);
    if (onTick) onTick(*this);
    return 1;
  }
  int OnControlLButtonDown(unsigned flags, CPoint point) override {
    Check();
    TestControl::OnControlLButtonDown(flags, point);
    SendMessageW(77, 0, 0);
    return 1;
  }
  void DrawControl(Canvas& dc, CRect clip) override {
    Check();
    TestControl::DrawControl(dc, clip);
  }

  std::function<void(Ticker&)> onTick;

 private:
  void Check() {
    if (m_log.deleted.count(m_id)) ++m_log.callsAfterDelete;
  }
  TickLog& m_log;
  std::thread::id m_uiThread = std::this_thread::get_id();
};

// A dialog whose notification handler can remove the sender.
class RemovingDialog : public TestDialog {
 public:
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override {
    TestDialog::OnMessage(id, code, wParam, lParam);
    if (code == 77 && removeOnNotify) RemoveControl(GetControl(id));
    return 0;
  }
  bool removeOnNotify = false;
};

Ticker* AddTicker(MDialog& dialog, unsigned id, CRect rect, TickLog& log) {
  Ticker* ticker = dialog.AddNew<Ticker>(id, rect, log);
  ticker->AddMTimer();
  return ticker;
}

TEST_F(PeriodicTimer, TicksRunOnTheUiThreadAtTheAskedRate) {
  TickLog log;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  Ticker* ticker = AddTicker(dialog, 5, CRect(0, 0, 40, 40), log);
  ASSERT_NE(dialog.SetMTimer(10), 0u);
  ASSERT_TRUE(PumpUntil([&] { return ticker->ticks >= 3 && ticker->draws > 0; }));

  // A machine busy with other work can starve the loop for a while, so the
  // rate is taken as the best of up to three one-second windows; a timer that
  // ticks too slowly or builds a backlog still fails every window.
  double rate = 0;
  for (int window = 0; window < 3 && (rate < 80.0 || rate > 120.0); ++window) {
    const int before = ticker->ticks;
    const auto start = std::chrono::steady_clock::now();
    // A fixed window: the rate is ticks per time.
    PumpFor(1000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rate = (ticker->ticks - before) / seconds;
  }
  EXPECT_GE(rate, 80.0);
  EXPECT_LE(rate, 120.0);
  EXPECT_EQ(log.offThreadTicks, 0);

  // Not ticked while its run flag is off.
  ticker->SetRunTimer(0);
  ASSERT_TRUE(PumpUntilSettled());
  const int stopped = ticker->ticks;
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(60);
  EXPECT_EQ(ticker->ticks, stopped);
  dialog.KillMTimer(0);
}

// Ticks only while it has an animation running, as a GIF or a light preview
// does.
class Animation : public Ticker {
 public:
  using Ticker::Ticker;
  bool WantsTicks() const override { return running; }
  bool running = false;
};

// Whatever starts an animation, the window's clock runs while one runs and
// sleeps otherwise: an idle window gets no ticks at all.
TEST_F(PeriodicTimer, TheClockSleepsWhileNothingAnimatesAndWakesForAnAnimation) {
  TickLog log;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  PaintManager& manager = dialog.GetPaintManager();
  auto* animation = dialog.AddNew<Animation>(5u, CRect(0, 0, 40, 40), log);
  animation->AddMTimer();
  ASSERT_NE(dialog.SetMTimer(10), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !manager.IsMTimerTicking(); })) << "an idle window keeps its clock running";
  const int idle = animation->ticks;
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(60);
  EXPECT_EQ(animation->ticks, idle);

  // Each row makes the animation idle one way, then starts it again the
  // matching way.
  struct Start {
    const char* what;
    std::function<void()> block;
    std::function<void()> start;
  };
  const Start starts[] = {
      {"an animation set running and redrawn", [&] { animation->running = false; },
       [&] {
         animation->running = true;
         animation->UpdateControl(1);
       }},
      {"a hidden animation shown again", [&] { animation->SetVisible(0); }, [&] { animation->SetVisible(1); }},
      {"the run flag turned on", [&] { animation->SetRunTimer(0); }, [&] { animation->SetRunTimer(1); }},
  };
  for (const Start& s : starts) {
    s.block();
    EXPECT_TRUE(PumpUntil([&] { return !manager.IsMTimerTicking(); })) << "still ticking before " << s.what;
    const int before = animation->ticks;
    s.start();
    EXPECT_TRUE(PumpUntil([&] { return animation->ticks >= before + 3; })) << s.what;
    EXPECT_TRUE(manager.IsMTimerTicking()) << s.what;
  }
  EXPECT_EQ(log.offThreadTicks, 0);

  // Killed, it stays off whatever wants ticks.
  dialog.KillMTimer(0);
  animation->running = true;
  animation->SetRunTimer(1);
  animation->UpdateControl(1);
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(60);
  EXPECT_FALSE(manager.IsMTimerTicking());
}

TEST_F(PeriodicTimer, ALoopThatWasBlockedGetsOneTickNotABacklog) {
  TickLog log;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  Ticker* ticker = AddTicker(dialog, 5, CRect(0, 0, 40, 40), log);
  ASSERT_NE(dialog.SetMTimer(10), 0u);
  ASSERT_TRUE(PumpUntil([&] { return ticker->ticks >= 3; }));
  // Everything ready is handled, then the loop is busy for 200 ms.
  while (PumpMessages(0)) {
  }
  const int before = ticker->ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  while (PumpMessages(0)) {
  }
  const int after = ticker->ticks - before;
  EXPECT_GE(after, 1);
  // One tick waited; a backlog would be about twenty. A few more may come
  // while a loaded machine drains the queue, each 10 ms apart.
  EXPECT_LE(after, 5);
  dialog.KillMTimer(0);
}

TEST_F(PeriodicTimer, AControlMayDeleteItselfFromItsOwnTick) {
  TickLog log;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  Ticker* doomed = AddTicker(dialog, 5, CRect(0, 0, 40, 40), log);
  Ticker* other = AddTicker(dialog, 6, CRect(50, 0, 90, 40), log);
  doomed->onTick = [&dialog](Ticker& self) {
    if (self.ticks == 3) dialog.GetPaintManager().RemoveControl(&self);
  };
  dialog.SetFocusControl(doomed);
  ASSERT_NE(dialog.SetMTimer(5), 0u);
  ASSERT_TRUE(PumpUntil([&] { return log.deleted.count(5) == 1; }));
  const int othersTicks = other->ticks;
  ASSERT_TRUE(PumpUntil([&] { return other->ticks > othersTicks + 5; }));
  EXPECT_EQ(log.callsAfterDelete, 0);
  EXPECT_EQ(dialog.GetControl(5), nullptr);
  EXPECT_EQ(dialog.GetPaintManager().GetFocusControl(), nullptr);
  EXPECT_EQ(dialog.GetControls().size(), 1u);
  dialog.KillMTimer(0);
}

TEST_F(PeriodicTimer, ANestedTickerRemovedByASiblingsTickIsNotTicked) {
  TickLog log;
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  auto* panel = dialog.AddNew<MPanel>(10u, CRect(0, 0, 200, 200), 1);
  std::vector<Ticker*> tickers;
  for (unsigned i = 0; i < 4; ++i) {
    tickers.push_back(panel->AddNew<Ticker>(20 + i, CRect(10 * i, 0, 10 * i + 10, 10), log));
    tickers.back()->AddMTimer();
  }
  // The first one's tick removes the next two, which are due in the same
  // tick; the manager's timers of the removed ones go too.
  dialog.GetPaintManager().SetTimer(tickers[2], 1, 5);
  tickers[0]->onTick = [&](Ticker& self) {
    if (self.ticks != 2) return;
    panel->RemoveControl(tickers[1]);
    panel->RemoveControl(tickers[2]);
  };
  ASSERT_NE(dialog.SetMTimer(5), 0u);
  ASSERT_TRUE(PumpUntil([&] { return log.deleted.size() == 2; }));
  const int lastTicks = tickers[3]->ticks;
  ASSERT_TRUE(PumpUntil([&] { return tickers[3]->ticks > lastTicks + 3; }));
  EXPECT_EQ(log.callsAfterDelete, 0);
  EXPECT_EQ(dialog.GetPaintManager().GetTimerNumber(tickers[2], 1), 0u);
  EXPECT_EQ(panel->GetControls().size(), 4u);  // two bars and two tickers

  // A hidden parent stops its children's ticks.
  panel->SetVisible(0);
  ASSERT_TRUE(PumpUntilSettled());
  const int hidden = tickers[3]->ticks;
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(60);
  EXPECT_EQ(tickers[3]->ticks, hidden);
  dialog.DestroyWindow();
}

TEST_F(PeriodicTimer, AControlRemovedByTheHandlerOfItsClickIsNotCalledAgain) {
  TickLog log;
  RemovingDialog dialog;
  ASSERT_TRUE(dialog.Open(CRect(200, 200, 520, 440)));
  Ticker* ticker = AddTicker(dialog, 5, CRect(20, 20, 120, 120), log);
  ASSERT_NE(dialog.SetMTimer(5), 0u);
  ASSERT_TRUE(PumpUntil([&] { return ticker->draws > 0 && dialog.GetWindowRect().left == 200; }));
  ASSERT_TRUE(PumpUntilSettled());
  dialog.removeOnNotify = true;
  const CPoint screen = dialog.ClientToScreen(CPoint(60, 60));
  ASSERT_TRUE(MovePointer(screen.x, screen.y));
  EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), ticker);
  SynthesizeButton(1, true);
  ASSERT_TRUE(PumpUntil([&] { return log.deleted.count(5) == 1; }));
  SynthesizeButton(1, false);
  SynthesizeMouseMove(screen.x + 5, screen.y + 5);
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(80);
  EXPECT_EQ(log.callsAfterDelete, 0);
  ASSERT_EQ(dialog.notifications.size(), 1u);
  EXPECT_EQ(dialog.notifications[0], std::make_pair(5u, 77u));
  EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), nullptr);
  EXPECT_EQ(dialog.GetPaintManager().IsCaptured(), 0);
  EXPECT_TRUE(dialog.GetControls().empty());
  dialog.KillMTimer(0);
}

TEST_F(PeriodicTimer, TickingControlsGoWithTheirDialog) {
  TickLog log;
  {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Open());
    for (unsigned i = 0; i < 3; ++i) AddTicker(dialog, 5 + i, CRect(10 * i, 0, 10 * i + 10, 10), log);
    ASSERT_NE(dialog.SetMTimer(2), 0u);
    ASSERT_TRUE(PumpUntil([&] { return static_cast<Ticker*>(dialog.GetControl(7))->ticks >= 3; }));
    // Closed from inside a tick: the window goes while the tick runs.
    static_cast<Ticker*>(dialog.GetControl(5))->onTick = [&dialog](Ticker&) { dialog.DestroyWindow(); };
    ASSERT_TRUE(PumpUntil([&] { return log.deleted.size() == 3; }));
  }
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(30);
  EXPECT_EQ(log.callsAfterDelete, 0);
  EXPECT_EQ(log.deleted.size(), 3u);

  // A dialog that is destroyed with its timer running.
  TickLog second;
  {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Open());
    Ticker* ticker = AddTicker(dialog, 5, CRect(0, 0, 10, 10), second);
    ASSERT_NE(dialog.SetMTimer(1), 0u);
    ASSERT_TRUE(PumpUntil([&] { return ticker->ticks >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a tick waits in the queue
  }
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(30);
  EXPECT_EQ(second.callsAfterDelete, 0);
  EXPECT_EQ(second.deleted.size(), 1u);
}

}  // namespace
