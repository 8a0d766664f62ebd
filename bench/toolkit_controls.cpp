// A toolkit dialog of the main window's size holding 50 of each basic,
// status and colour control (650, built through the factory with the
// shipped skin), in a real window.  The pointer moves from one button to
// the next: the hover repaint paints both buttons' rectangles from their
// state caches.  Prints milliseconds per hover repaint (goal 0.5 ms) and
// per full repaint from the caches (goal 4 ms), a full repaint with every
// cache re-rendered, and the same window without controls as the peer.
// Without $DISPLAY the benchmark starts its own Xvfb and stops it after.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "BenchWindow.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/BatteryCtrl.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/CDeviceCtrl.h"
#include "toolkit/controls/CGifPicture.h"
#include "toolkit/controls/CImageButton.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/CirclePalette.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MText.h"
#include "toolkit/core/MDialog.h"

namespace {

using bench::MillisecondsPerRun;

// The size of the application's main window.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kEach = 50;
constexpr double kHoverGoalMs = 0.5;
constexpr double kFullGoalMs = 4.0;

// The peer: the same window with no controls, so what the controls add to
// a full repaint (background and presenting) can be told apart.
class EmptyDialog : public MDialog {};

class BenchDialog : public MDialog {
 public:
  void InitUI(CRect) override {
    // 13 kinds, each in two rows of 25 cells 50 pixels wide.
    struct Kind {
      const wchar_t* name;
      const wchar_t* image;
      int states;
    };
    const Kind kinds[] = {
        {L"MButton", L"btn_apply.png", 4},         {L"CImageButton", L"imgbtn_add.png", 4},
        {L"CCheckButton", L"btn_checkbox.png", 8},  {L"CRadioButton", L"btn_radiobox.png", 8},
        {L"CColorButton", nullptr, 1},              {L"MEdit", L"img_edit.png", 4},
        {L"MSlider", L"img_slider_back.png", 1},    {L"MText", nullptr, 1},
        {L"MPicture", nullptr, 1},                  {L"CGifPicture", L"loading.gif", 1},
        {L"BatteryCtrl", nullptr, 1},               {L"CDeviceCtrl", L"img_device_state.png", 4},
        {L"CirclePalette", L"img_circlepalette.png", 1},
    };
    unsigned id = 100;
    constexpr int kRowHeight = 26;
    int y = 4;
    for (const Kind& kind : kinds) {
      for (int i = 0; i < kEach; ++i) {
        const int x = 4 + (i % 25) * 50, top = y + (i / 25) * kRowHeight;
        const CRect rect(x, top, x + 46, top + kRowHeight - 3);
        auto* control = static_cast<MControlFont*>(CreateControl(kind.name, id++, rect, L"OK", 1, 1));
        if (!control) continue;
        if (kind.image) control->SetImage(kind.image, kind.states);
        if (std::wstring(kind.name) == L"MButton") buttons.push_back(static_cast<MButton*>(control));
        if (auto* picture = dynamic_cast<MPicture*>(control)) picture->SetImage(L"btn_apply.png", 4);
        if (auto* battery = dynamic_cast<BatteryCtrl*>(control)) {
          battery->SetImage(L"icon/icon_battery_bkg.png", 1);
          battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
        }
        if (auto* devices = dynamic_cast<CDeviceCtrl*>(control)) {
          devices->AddDevice(L"K87", 0, 0, 1, true);
          devices->SetDeviceState(1, 1);
        }
        ++made;
      }
      y += 2 * kRowHeight + 1;
    }
  }
  std::vector<MButton*> buttons;
  int made = 0;
};

void Report(const char* what, double ms, double goal) {
  if (goal > 0) {
    std::printf("%-48s %8.3f ms   goal %.1f ms   ratio %.2f (%s)\n", what, ms, goal, ms / goal,
                ms <= goal ? "within" : "over");
  } else {
    std::printf("%-48s %8.3f ms\n", what, ms);
  }
}

}  // namespace

int main() {
  PrivateXServer server;
  if (!bench::OpenBenchDisplay(server, "bench_toolkit_controls")) return 1;
  BenchDialog dialog;
  if (!bench::CreateBenchWindow(dialog, "bench_toolkit_controls", L"bench controls", CRect(0, 0, kWidth, kHeight))) return 1;
  PaintManager& pm = dialog.GetPaintManager();
  for (int i = 0; i < 20; ++i) platform::PumpMessages(10);
  const CRect client(0, 0, kWidth, kHeight);
  std::printf("toolkit controls: %d x %d, %d controls (%d of each kind)\n", kWidth, kHeight, dialog.made, kEach);
  pm.OnPaint(client);

  // Hover: the pointer moves to the next button; both change state (a
  // column of their caches) and their rectangles are painted and presented.
  size_t index = 0;
  const double hover = MillisecondsPerRun(500, [&] {
    MButton* from = dialog.buttons[index];
    index = (index + 1) % dialog.buttons.size();
    MButton* to = dialog.buttons[index];
    const CRect r = to->GetRect();
    platform::SendMessage(dialog.GetSafeHwnd(), platform::WM_MOUSEMOVE, 0,
                          platform::MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    CRect dirty;
    dirty.UnionRect(from->GetRect(), r);
    pm.OnPaint(dirty);
  });
  const double full = MillisecondsPerRun(50, [&] { pm.OnPaint(client); });
  const double rerender = MillisecondsPerRun(10, [&] {
    for (MControl* c : pm.GetControls()) c->SetUpdate(0, 0);
    pm.OnPaint(client);
  });
  double empty = 0;
  {
    EmptyDialog peer;
    if (peer.Create(0, L"bench empty", platform::WS_POPUP | platform::WS_VISIBLE, 0, CRect(0, 0, kWidth, kHeight))) {
      for (int i = 0; i < 10; ++i) platform::PumpMessages(10);
      empty = MillisecondsPerRun(50, [&] { peer.GetPaintManager().OnPaint(client); });
      peer.DestroyWindow();
    }
  }
  Report("hover repaint (two buttons: move + paint + present)", hover, kHoverGoalMs);
  Report("full repaint from the caches", full, kFullGoalMs);
  Report("full repaint, every cache re-rendered", rerender, 0);
  Report("peer: full repaint of the same window without controls", empty, 0);
  if (empty > 0) std::printf("full repaint with controls / without: %.2f\n", full / empty);
  dialog.DestroyWindow();
  return 0;
}
