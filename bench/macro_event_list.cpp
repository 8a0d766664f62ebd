// The macro page's event list with a full macro: the 80 events of a macro
// read from a real settings store and put into the list (what showing a
// macro does), then drawn; and one wheel step of scrolling with its paint.
// Prints milliseconds against a goal of 5 ms to fill the list.
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "macros/MacroRules.h"
#include "platform/UiLoop.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/MPanel.h"

namespace {

constexpr double kFillGoalMs = 5.0;

template <typename F>
double BestMilliseconds(int runs, F&& body) {
  body();  // warm-up
  double best = 0;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) body();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
    if (batch == 0 || ms < best) best = ms;
  }
  return best;
}

void Report(const char* what, double ms) {
  std::printf("%-56s %8.3f ms   goal %.1f ms   ratio %.2f (%s)\n", what, ms, kFillGoalMs, ms / kFillGoalMs,
              ms <= kFillGoalMs ? "within goal" : "over goal");
}

class BenchDialog : public MDialog {};

}  // namespace

int main() {
  PrivateXServer server;
  if (!bench::OpenBenchDisplay(server, "bench_macro_event_list")) return 1;
  const auto folder = std::filesystem::temp_directory_path() / "kestrel-bench-macro";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "db");
  SettingsStore store;
  if (!store.Open(folder.wstring() + L"/", L"Bench")) {
    std::fprintf(stderr, "bench_macro_event_list: no store\n");
    return 1;
  }
  const int macroId = store.DbAddMacro(L"Full");
  std::vector<MacroEvent> events;
  for (int i = 0; i < kMaxMacroEvents; ++i) {
    MacroEvent e;
    e.macro_id = macroId;
    e.type = i % 2 == 0 ? MacroEventType::Press : MacroEventType::Release;
    e.record_index = i;
    e.value = 'A' + (i / 2) % 26;
    e.delay_time = 20 + i;
    e.desc = std::wstring(1, static_cast<wchar_t>(e.value));
    events.push_back(e);
  }
  store.DbAddMacroEvents(events);

  BenchDialog dialog;
  const CRect client(0, 0, 1280, 720);
  if (!bench::CreateBenchWindow(dialog, "bench_macro_event_list", L"bench macro list", client)) return 1;
  PaintManager& pm = dialog.GetPaintManager();
  auto* panel = new MPanel(&dialog, 2, client, 1);
  panel->SetManager(&pm);
  panel->InitControl(&pm);
  pm.AddControl(panel, 1);
  // Where the page puts it: 750, 180 to R - 60, B - 80.
  const CRect listRect(750, 180, 1220, 640);
  auto* list = static_cast<CRecordList*>(panel->CreateControl(L"CRecordList", 176, listRect, L"", 1, 1));
  for (int i = 0; i < 20; ++i) platform::PumpMessages(10);

  auto fill = [&] {
    std::vector<MacroEvent> stored;
    store.DbListMacroEvents(macroId, stored);
    list->DeleteAllItems();
    for (const MacroEvent& e : stored) list->AddString(e.desc, e.type, e.value, e.delay_time);
    list->SetCurSel(-1);
    list->UpdateControl(1);
    pm.OnPaint(listRect);
  };
  fill();
  std::printf("macro event list: %d rows of %d px in a %d px list\n", list->GetItemCount(), list->GetItemHeight(),
              listRect.Height());
  Report("80 events read from the store, listed and painted", BestMilliseconds(20, fill));
  const CPoint middle((listRect.left + listRect.right) / 2, (listRect.top + listRect.bottom) / 2);
  int direction = 1;
  int steps = 0;
  Report("one wheel step and its paint", BestMilliseconds(40, [&] {
           // Down to the end and back up, so every step moves the rows.
           if (++steps % 10 == 0) direction = -direction;
           list->OnControlScroll(0, direction > 0 ? 1 : 0, middle);
           pm.OnPaint(listRect);
         }));
  dialog.DestroyWindow();
  store.Close();
  std::filesystem::remove_all(folder);
  return 0;
}
