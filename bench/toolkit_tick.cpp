// The periodic tick of a dialog: what an idle dialog with one control
// ticking every 10 ms costs (process CPU time over wall time, the clock
// thread included; goal <= 0.5 % of one core), and the time from a tick
// that changes the control to its pixels presented in the window (the
// server has taken them; goal <= 16 ms).
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "PrivateXServer.h"
#include "platform/UiLoop.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MDialog.h"

namespace {

constexpr unsigned kPeriodMs = 10;
constexpr double kIdleGoalPercent = 0.5;
constexpr double kLatencyGoalMs = 16.0;
using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Fills its rectangle; on a tick it changes colour (and asks for a redraw)
// only while `animate` is set.
class Blinker : public MControl {
 public:
  Blinker(MObject* parent, unsigned id, CRect rect) : MControl(parent, id, rect, 1, 1, 1) { SetRunTimer(1); }
  void DrawControl(Canvas& dc, CRect) override { dc.FillRect(m_rect, m_on ? 0xFFE04020 : 0xFF2040E0); }
  int OnControlTimer() override {
    ++ticks;
    if (!animate) return 0;
    m_on = !m_on;
    changedAt = Clock::now();
    UpdateControl(1);
    return 1;
  }
  bool animate = false;
  int ticks = 0;
  Clock::time_point changedAt;

 private:
  bool m_on = false;
};

class TickDialog : public MDialog {
 public:
  void InitUI(CRect) override {
    blinker = AddNew<Blinker>(1u, CRect(20, 20, 120, 120));
    blinker->AddMTimer();
  }
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override {
    const bool waiting = msg == platform::WM_PAINT && blinker && blinker->animate &&
                         blinker->changedAt != Clock::time_point{};
    const long result = MDialog::OnWindowMessage(msg, wParam, lParam);
    if (waiting) {
      // A round trip: the server has taken the pixels when it answers.
      platform::GetCursorPos();
      latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - blinker->changedAt).count());
      blinker->changedAt = {};
    }
    return result;
  }
  Blinker* blinker = nullptr;
  std::vector<double> latenciesMs;
};

void PumpForMs(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) platform::PumpMessages(50);
}

}  // namespace

int main() {
  PrivateXServer server;
  if (!platform::OpenDisplay() && !server.Start()) {
    std::printf("no X display and no Xvfb: not measured\n");
    return 0;
  }
  TickDialog dialog;
  if (!dialog.Create(0, L"Kestrel tick benchmark", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                     CRect(0, 0, 300, 200))) {
    std::printf("the window could not be created: not measured\n");
    return 0;
  }
  PumpForMs(200);
  // The floor: the same dialog with no timer.
  const double quietCpu = ProcessCpuSeconds();
  const auto quietWall = Clock::now();
  PumpForMs(1000);
  const double quietPercent =
      100.0 * (ProcessCpuSeconds() - quietCpu) / std::chrono::duration<double>(Clock::now() - quietWall).count();
  std::printf("%-44s %8.3f %% of one core\n", "idle CPU without a timer", quietPercent);

  dialog.SetMTimer(kPeriodMs);
  PumpForMs(200);

  // Idle: the control ticks but nothing changes on screen.
  const int ticksBefore = dialog.blinker->ticks;
  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = Clock::now();
  PumpForMs(3000);
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  const double idlePercent = 100.0 * (ProcessCpuSeconds() - cpuBefore) / wall;
  const double rate = (dialog.blinker->ticks - ticksBefore) / wall;
  std::printf("idle dialog, one control ticking every %u ms: %.1f ticks/s\n", kPeriodMs, rate);
  std::printf("%-44s %8.3f %% of one core   goal %.1f %%   ratio %.2f (%s)\n", "idle CPU", idlePercent,
              kIdleGoalPercent, idlePercent / kIdleGoalPercent,
              idlePercent <= kIdleGoalPercent ? "within goal" : "over goal");

  // Animating: every tick changes the control's pixels.
  dialog.blinker->animate = true;
  PumpForMs(3000);
  dialog.blinker->animate = false;
  std::vector<double> l = dialog.latenciesMs;
  if (l.empty()) {
    std::printf("no tick reached the screen: latency not measured\n");
    return 1;
  }
  std::sort(l.begin(), l.end());
  const double median = l[l.size() / 2];
  const double p95 = l[std::min(l.size() - 1, l.size() * 95 / 100)];
  std::printf("tick to pixels presented, %zu changes: median %.3f ms, 95th %.3f ms, max %.3f ms\n", l.size(), median,
              p95, l.back());
  std::printf("%-44s %8.3f ms   goal %.1f ms   ratio %.2f (%s)\n", "tick to presented (95th percentile)", p95,
              kLatencyGoalMs, p95 / kLatencyGoalMs, p95 <= kLatencyGoalMs ? "within goal" : "over goal");
  dialog.KillMTimer(0);
  dialog.DestroyWindow();
  return 0;
}
