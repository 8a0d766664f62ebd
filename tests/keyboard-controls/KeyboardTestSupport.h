#pragma once
// A dialog that records notifications with their parameters, the shipped
// K87 layout loaded into a keyboard picture as the application loads it,
// and scripted clicks at client points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessagePump.h"
#include "app/LayoutPicture.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "platform/LoopProgress.h"
#include "platform/SyntheticInput.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/MDialog.h"

struct Notification {
  unsigned id;
  unsigned code;
  unsigned wParam;
  long lParam;
  bool operator==(const Notification&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notification& n) {
  return out << "{id " << n.id << ", code " << n.code << ", w " << static_cast<int>(n.wParam) << ", l " << n.lParam
             << "}";
}

class RecordingDialog : public MDialog {
 public:
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override {
    notes.push_back({id, code, wParam, lParam});
    return 0;
  }
  bool Open(CRect rect) {
    if (!Create(0, L"keyboard controls test", platform::WS_POPUP | platform::WS_VISIBLE, 0, rect)) return false;
    // The window is where it was asked to be before anyone clicks into it.
    return PumpUntil([&] { return GetWindowRect() == rect; }) && PumpUntil([&] {
             return GetPaintManager().GetPaintImage().IsValid();
           }) && PumpUntil([&] { return platform::IsOnScreen(GetSafeHwnd()); });
  }
  const Canvas& Screen() { return GetPaintManager().GetPaintImage(); }

  std::vector<Notification> notes;
};

// The shipped layout, read as the application reads it.
inline KeyboardLayout ShippedLayout() {
  const std::wstring folder = platform::FromUtf8(KESTREL_SOURCE_DIR "/data/");
  const Configuration configuration = ReadConfiguration(folder);
  DeviceFeatures features;
  KeyboardLayout layout;
  LoadDeviceDescription(folder, 101, configuration.keyboards, features, layout);
  return layout;
}

// The application's calls for one keyboard picture.
inline void FillKeyboard(KeyboardCtrl& keyboard, const KeyboardLayout& layout, CRect rect) {
  keyboard.SetRect(rect);
  ShowLayout(keyboard, layout);
}

inline CPoint Centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Pointer moves and clicks at client points of the dialog, through XTest;
// each returns once the dialog has taken it.
class Pointer {
 public:
  explicit Pointer(MDialog& dialog) : m_dialog(dialog) {}
  void MoveTo(CPoint client) {
    const CPoint s = m_dialog.ClientToScreen(client);
    EXPECT_TRUE(MovePointer(s.x, s.y)) << "the dialog never saw the pointer move";
  }
  void Button(int button, bool down) {
    EXPECT_TRUE(PressButton(button, down)) << "the button never reached the dialog";
  }
  void Click(CPoint client, int button = 1) {
    MoveTo(client);
    Button(button, true);
    Button(button, false);
  }

 private:
  MDialog& m_dialog;
};
