#pragma once
// What the control tests share: a dialog on the real X server, real
// pointer and key input through XTest, and typing helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CoreTestSupport.h"
#include "platform/VirtualKeys.h"
#include "platform/SyntheticInput.h"
#include "toolkit/core/Manager.h"

// Moves the pointer to a client point of the dialog and lets the dialog see it.
inline void PointAt(TestDialog& dialog, CPoint client) {
  const CPoint screen = dialog.ClientToScreen(client);
  platform::SynthesizeMouseMove(screen.x, screen.y);
  PumpFor(40);
}

inline void Click(TestDialog& dialog, CPoint client) {
  PointAt(dialog, client);
  platform::SynthesizeButton(1, true);
  PumpFor(30);
  platform::SynthesizeButton(1, false);
  PumpFor(40);
}

// One key press and release, with the given modifiers held around it.
inline void Press(int vk, std::initializer_list<int> held = {}) {
  for (int k : held) platform::SynthesizeKey(k, true);
  platform::SynthesizeKey(vk, true);
  platform::SynthesizeKey(vk, false);
  for (int k : held) platform::SynthesizeKey(k, false);
  PumpFor(30);
}

// Types ASCII letters, digits and spaces as a user does (Shift for capitals).
inline void Type(const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') Press(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') Press(c, {VirtualKey::Shift});
    else if (c >= '0' && c <= '9') Press(c);
    else if (c == ' ') Press(VirtualKey::Space);
  }
}

// A keyboard layout for the shared X server; the fixture puts "us" back.
inline bool SetLayout(const char* layout, const char* variant = nullptr) {
  std::string command = std::string("setxkbmap ") + layout;
  if (variant) command += std::string(" -variant ") + variant;
  command += " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// A dialog on the X server with the toolkit's font and skin, and a
// periodic tick, for the control tests.
class ControlsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog.Open(CRect(200, 150, 760, 550)));
    dialog.SetFocus();
    PumpFor(50);
  }
  PaintManager& Manager() { return dialog.GetPaintManager(); }
  // A control by class name through the dialog's factory.
  template <typename T>
  T* Make(const wchar_t* className, unsigned id, CRect rect, const wchar_t* title = L"", int enabled = 1) {
    return static_cast<T*>(dialog.CreateControl(className, id, rect, title, 1, enabled));
  }
  // Paints now and reads what the window's off-screen image holds.
  ARGB PixelAt(int x, int y) {
    Manager().OnPaint(CRect(0, 0, 560, 400));
    return Manager().GetPaintImage().GetColor(x, y) | 0xFF000000;
  }
  std::vector<unsigned> Codes(unsigned id) const {
    std::vector<unsigned> codes;
    for (auto [from, code] : dialog.notifications) {
      if (from == id) codes.push_back(code);
    }
    return codes;
  }

  TestDialog dialog;
};
