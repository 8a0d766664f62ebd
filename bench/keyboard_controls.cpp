// The keyboard picture and the key function list repainted in full, in a
// real window: the shipped K87 keyboard in the music mode with all 87 key
// colours changed before every repaint (the live-light frame rate makes
// this the hot path), and the 122-entry key function list.  Prints
// milliseconds per repaint of the control alone (re-rendering its cached
// image and copying it) and with the window's paint of its rectangle,
// against a goal of 2 ms each; the list also when all its entries must be
// drawn anew (new texts), which happens once per change, not per repaint.
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "app/KeyFunctionItems.h"
#include "app/LayoutPicture.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/MPanel.h"

namespace {

constexpr double kGoalMs = 2.0;

// The best of five batches: on a shared machine the other loads only ever
// add time, so the fastest batch is the closest to the code's own cost.
template <typename F>
double MillisecondsPerRun(int runs, F&& body) {
  body();  // warm-up
  double best = 0;
  for (int batch = 0; batch < 5; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) body();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count() / runs;
    if (batch == 0 || ms < best) best = ms;
  }
  return best;
}

void Report(const char* what, double ms) {
  std::printf("%-52s %8.3f ms   goal %.1f ms   ratio %.2f (%s)\n", what, ms, kGoalMs, ms / kGoalMs,
              ms <= kGoalMs ? "within goal" : "over goal");
}

class BenchDialog : public MDialog {};

}  // namespace

int main() {
  PrivateXServer server;
  if (!bench::OpenBenchDisplay(server, "bench_keyboard_controls")) return 1;
  BenchDialog dialog;
  const CRect client(0, 0, 1100, 720);
  if (!bench::CreateBenchWindow(dialog, "bench_keyboard_controls", L"bench keyboard", client)) return 1;
  PaintManager& pm = dialog.GetPaintManager();

  const std::wstring folder = platform::FromUtf8(KESTREL_SOURCE_DIR "/data/");
  const Configuration configuration = ReadConfiguration(folder);
  DeviceFeatures features;
  KeyboardLayout layout;
  LoadDeviceDescription(folder, 101, configuration.keyboards, features, layout);

  const CRect keyboardRect(20, 20, 1080, 400);
  auto* keyboard = static_cast<KeyboardCtrl*>(dialog.CreateControl(L"KeyboardCtrl", 1, keyboardRect, L"", 1, 1));
  ShowLayout(*keyboard, layout);
  keyboard->SetKeyboardCtrlMode(kKeyboardModeMusic);

  auto* panel = new MPanel(&dialog, 2, CRect(20, 420, 1000, 700), 1);
  panel->SetManager(&pm);
  panel->InitControl(&pm);
  pm.AddControl(panel, 1);
  auto* list = static_cast<KeyFuncControl*>(panel->CreateControl(L"KeyFuncControl", 3, CRect(30, 440, 990, 690),
                                                                 L"", 1, 1));
  list->SetImage(L"img_customkey.png", 4);
  list->InitItemInfo(KeyFunctionItems());
  list->SetItemCheckByItemData(4, 0, 0);
  for (int i = 0; i < 20; ++i) platform::PumpMessages(10);

  std::printf("keyboard controls: %zu keys (picture %d x %d), %zu function entries\n", layout.Keys().size(),
              layout.Width(), layout.Height(), list->GetItems().size());
  if (!keyboard->GetKeyCount() || list->GetItems().size() != 122) {
    std::fprintf(stderr, "bench_keyboard_controls: the shipped layout or skin is missing (build first)\n");
    return 1;
  }

  Canvas target(client.Width(), client.Height());
  const std::vector<KEY_INFO*> keys = keyboard->GetKeyItems();
  unsigned step = 0;
  auto changeColours = [&] {
    ++step;
    for (KEY_INFO* key : keys) {
      keyboard->SetKeyColor(key->keyCode, RGB(static_cast<uint8_t>(step * 7 + key->index),
                                              static_cast<uint8_t>(step * 3), static_cast<uint8_t>(key->index * 2)));
    }
    keyboard->SetUpdate(0, 0);
  };
  Report("keyboard, mode 104, 87 colours changed (control)", MillisecondsPerRun(60, [&] {
           changeColours();
           keyboard->DrawControl(target, keyboardRect);
         }));
  Report("keyboard, mode 104, 87 colours changed (window paint)", MillisecondsPerRun(60, [&] {
           changeColours();
           keyboard->UpdateControl(1);
           pm.OnPaint(keyboardRect);
         }));
  const CRect listRect = list->GetRect();
  Report("key function list, 122 entries (control)", MillisecondsPerRun(60, [&] {
           list->SetUpdate(0, 0);
           list->DrawControl(target, listRect);
         }));
  // After new entries or texts every cap and label is drawn again once.
  Report("key function list, 122 entries drawn anew (control)", MillisecondsPerRun(10, [&] {
           list->SetItemDesc(236, step++ % 2 ? L"My computer" : L"Computer");
           list->SetUpdate(0, 0);
           list->DrawControl(target, listRect);
         }));
  Report("key function list, 122 entries (window paint)", MillisecondsPerRun(60, [&] {
           list->UpdateControl(1);
           pm.OnPaint(listRect);
         }));
  dialog.DestroyWindow();
  return 0;
}
