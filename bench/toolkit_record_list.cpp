// The macro record list at its longest (80 rows) in a real window, scrolled
// by the wheel a notch at a time from the top to the bottom and back: each
// step is the wheel message (the bar moves, the list asks for a redraw) and
// the paint of the list's rectangle, presented.  Prints milliseconds per
// step (mean and worst) against the goal of 1 ms, and how many steps had
// to draw the rows anew (the rest only copied the rows' picture).
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

#include "PrivateXServer.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/core/CScrollVertical.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/MPanel.h"

namespace {

// This thread's processor time: on a busy machine the wall clock also
// counts the time other programs had the processor.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr double kGoalMs = 1.0;
constexpr int kRows = 80;
constexpr CRect kListRect(20, 20, 460, 540);

class BenchDialog : public MDialog {
 public:
  void InitUI(CRect) override {
    auto* panel = dynamic_cast<MPanel*>(CreateControl(L"MTabLayout", 10, kListRect, L"", 1, 1));
    if (!panel) return;
    list = dynamic_cast<CRecordList*>(panel->CreateControl(L"CRecordList", 11, kListRect, L"", 1, 1));
    if (!list) return;
    const wchar_t* keys[] = {L"A", L"Left Shift", L"Space", L"F12", L"Enter"};
    for (int i = 0; i < kRows; ++i) {
      list->AddString(keys[i % 5], i % 2 == 0 ? CRecordList::kKeyDown : CRecordList::kKeyUp, 4 + i, 10 + i * 7);
    }
    list->SetCurSel(40);
    panel->Relayout();
  }
  CRecordList* list = nullptr;
};

}  // namespace

int main() {
  PrivateXServer server;
  if (!platform::OpenDisplay() && !server.Start()) {
    std::fprintf(stderr, "bench_toolkit_record_list: no X display and no Xvfb\n");
    return 1;
  }
  BenchDialog dialog;
  if (!dialog.Create(0, L"bench record list", platform::WS_POPUP | platform::WS_VISIBLE, 0, CRect(0, 0, 480, 560)) ||
      !dialog.list) {
    std::fprintf(stderr, "bench_toolkit_record_list: the window could not be created\n");
    return 1;
  }
  PaintManager& pm = dialog.GetPaintManager();
  for (int i = 0; i < 20; ++i) platform::PumpMessages(10);
  CScrollVertical* bar = dialog.list->GetScrollVertical();
  bar->SetPosition(0);
  dialog.list->UpdateControl(1);
  pm.OnPaint(kListRect);

  const CPoint inside = dialog.ClientToScreen(CPoint(200, 200));
  const long where = static_cast<long>(platform::MakeLParam(inside.x, inside.y));
  // The pointer rests over the list, as it does while a user turns the wheel.
  platform::SendMessage(dialog.GetSafeHwnd(), platform::WM_MOUSEMOVE, 0, platform::MakeLParam(200, 200));
  std::vector<double> steps;
  std::vector<double> passMeans;
  std::vector<double> cpuSteps;
  int redrawn = 0;
  for (int pass = 0; pass < 4; ++pass) {
    const size_t passStart = steps.size();
    const bool down = pass % 2 == 0;
    const uintptr_t wheel = static_cast<uintptr_t>(static_cast<uint16_t>(down ? -120 : 120)) << 16;
    for (;;) {
      const int before = bar->GetPosition();
      const int firstBefore = dialog.list->GetScroll().first;
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ThreadCpuMs();
      platform::SendMessage(dialog.GetSafeHwnd(), platform::WM_MOUSEWHEEL, wheel, where);
      pm.OnPaint(kListRect);
      const double cpu = ThreadCpuMs() - cpuStart;
      const auto end = std::chrono::steady_clock::now();
      if (bar->GetPosition() == before) break;
      steps.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      cpuSteps.push_back(cpu);
      if (dialog.list->GetScroll().first != firstBefore) ++redrawn;
    }
    double passSum = 0;
    for (size_t i = passStart; i < steps.size(); ++i) passSum += steps[i];
    passMeans.push_back(steps.size() > passStart ? passSum / static_cast<double>(steps.size() - passStart) : 0);
  }
  if (steps.empty()) {
    std::fprintf(stderr, "bench_toolkit_record_list: the wheel did not scroll the list\n");
    return 1;
  }
  double sum = 0;
  for (double s : steps) sum += s;
  const double mean = sum / static_cast<double>(steps.size());
  double cpuSum = 0;
  for (double c : cpuSteps) cpuSum += c;
  const double cpuMean = cpuSum / static_cast<double>(cpuSteps.size());
  std::sort(steps.begin(), steps.end());
  const double median = steps[steps.size() / 2];
  const double p95 = steps[steps.size() * 95 / 100];
  const double worst = steps.back();
  std::printf("record list: %d rows of 41 px in %d x %d, %zu wheel steps (10 bar positions each)\n", kRows,
              kListRect.Width(), kListRect.Height(), steps.size());
  std::printf("%-44s %8.3f ms   goal %.1f ms   ratio %.2f\n", "wheel step repaint, mean", mean, kGoalMs,
              mean / kGoalMs);
  std::printf("%-44s %8.3f ms   goal %.1f ms   ratio %.2f\n", "wheel step repaint, median", median, kGoalMs,
              median / kGoalMs);
  std::printf("%-44s %8.3f ms   goal %.1f ms   ratio %.2f\n", "wheel step, processor time of this thread", cpuMean,
              kGoalMs, cpuMean / kGoalMs);
  std::printf("%-44s %8.3f ms   goal %.1f ms   ratio %.2f\n", "wheel step repaint, 95th percentile", p95, kGoalMs,
              p95 / kGoalMs);
  std::printf("%-44s %8.3f ms   goal %.1f ms   ratio %.2f\n", "wheel step repaint, worst", worst, kGoalMs,
              worst / kGoalMs);
  std::printf("  steps where a new row came into view: %d of %zu\n", redrawn, steps.size());
  std::printf("  mean per pass (down, up, down, up; the first pass draws every row once): %.3f %.3f %.3f %.3f ms\n",
              passMeans[0], passMeans[1], passMeans[2], passMeans[3]);
  dialog.DestroyWindow();
  return 0;
}
