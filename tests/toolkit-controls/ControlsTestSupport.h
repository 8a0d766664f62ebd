#pragma once
// What the control tests share: a dialog on the real X server, real
// pointer and key input through XTest, and typing helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CoreTestSupport.h"
#include "platform/LoopProgress.h"
#include "platform/VirtualKeys.h"
#include "platform/SyntheticInput.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/Manager.h"

// Moves the pointer to a client point of the dialog and waits until the
// dialog has taken the move.
inline void PointAt(TestDialog& dialog, CPoint client) {
  const CPoint screen = dialog.ClientToScreen(client);
  EXPECT_TRUE(MovePointer(screen.x, screen.y)) << "the dialog never saw the pointer move";
}

// A press or release of the left button where the pointer is, handled.
inline void Button(bool down) { EXPECT_TRUE(PressButton(1, down)) << "the button never reached the dialog"; }

inline void Click(TestDialog& dialog, CPoint client) {
  PointAt(dialog, client);
  Button(true);
  Button(false);
}

// One key press and release, with the given modifiers held around it; each
// stroke is handled before the next.
inline void Press(int vk, std::initializer_list<int> held = {}) {
  for (int k : held) EXPECT_TRUE(PressKey(k, true));
  EXPECT_TRUE(PressKey(vk, true)) << "key " << vk << " never reached the program";
  EXPECT_TRUE(PressKey(vk, false));
  for (int k : held) EXPECT_TRUE(PressKey(k, false));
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

// Pumps until an in-place editor is on the screen, the server gives it the
// keyboard and the editor has read that it has it (its input method then
// composes dead keys): keys typed from then on go into it.
inline bool EditorTakesKeys(InPlaceEdit& editor) {
  return PumpUntil([&] {
    return editor.GetWindow().IsVisible() && platform::HasKeyboardFocus(editor.GetWindow().GetHandle());
  }) && PumpUntilSettled();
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
    ASSERT_TRUE(PumpUntilSettled());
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
