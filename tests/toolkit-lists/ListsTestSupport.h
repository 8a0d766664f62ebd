#pragma once
// A dialog that records every notification with its arguments and every
// window message in the application's range, runs a callback on a window
// timer (to script input while a modal loop runs), and helpers that click,
// move and type through XTest as a user would.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "MessagePump.h"
#include "platform/LoopProgress.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/MPanel.h"

struct Notification {
  unsigned id;
  unsigned code;
  unsigned wParam;
  long lParam;
  friend bool operator==(const Notification&, const Notification&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Notification& n) {
  return os << "(" << n.id << ", " << n.code << ", " << n.wParam << ", " << n.lParam << ")";
}

class ListsDialog : public MDialog {
 public:
  long OnMessage(unsigned id, unsigned code, unsigned wParam, long lParam) override {
    notifications.push_back({id, code, wParam, lParam});
    if (onNotification) onNotification(notifications.back());
    return 0;
  }
  long OnWindowMessage(unsigned msg, unsigned wParam, long lParam) override {
    if (msg >= platform::kAppMessageFirst && msg <= platform::kAppMessageLast) {
      posted.push_back({msg, 0, wParam, lParam});
      return 0;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
  }
  int OnTimer(unsigned id) override {
    if (id == kScriptTimer && onTimer) onTimer();
    return 0;
  }
  bool Open(CRect rect = CRect(100, 100, 700, 600)) {
    if (!Create(0, L"lists test", platform::WS_POPUP | platform::WS_VISIBLE, 0, rect)) return false;
    // The first picture is painted before the window is mapped; input needs
    // it on the screen.
    return PumpUntil([&] { return GetPaintManager().GetPaintImage().IsValid(); }) &&
           PumpUntil([&] { return platform::IsOnScreen(GetSafeHwnd()); });
  }
  // A plain panel at top level to hold the panel-only classes.
  MPanel* AddPanel(unsigned id, CRect rect) {
    return dynamic_cast<MPanel*>(CreateControl(L"MTabLayout", id, rect, L"", 1, 1));
  }
  std::vector<Notification> From(unsigned id) const {
    std::vector<Notification> out;
    for (const Notification& n : notifications) {
      if (n.id == id) out.push_back(n);
    }
    return out;
  }

  static constexpr unsigned kScriptTimer = 77;
  std::vector<Notification> notifications;
  std::vector<Notification> posted;  // id = the message number
  std::function<void()> onTimer;
  // Runs while the control that notified waits for the notification's end
  // (a menu the application opens there runs then).
  std::function<void(const Notification&)> onNotification;
};

// Pointer and keys as a user gives them (screen coordinates).
inline void MoveTo(CPoint screen) { platform::SynthesizeMouseMove(screen.x, screen.y); }
inline void ClickAt(CPoint screen, int button = 1) {
  platform::SynthesizeMouseMove(screen.x, screen.y);
  platform::SynthesizeButton(button, true);
  platform::SynthesizeButton(button, false);
}
inline void Wheel(CPoint screen, bool down, int notches = 1) {
  platform::SynthesizeMouseMove(screen.x, screen.y);
  for (int i = 0; i < notches; ++i) {
    platform::SynthesizeButton(down ? 5 : 4, true);
    platform::SynthesizeButton(down ? 5 : 4, false);
  }
}
inline void PressKey(int vk) {
  platform::SynthesizeKey(vk, true);
  platform::SynthesizeKey(vk, false);
}

constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
constexpr int kVkUp = 0x26;
constexpr int kVkDown = 0x28;
constexpr int kVkBack = 0x08;
constexpr int kVkEnd = 0x23;

inline CPoint Centre(CRect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
