#pragma once
// One user journey through the whole program: the real kestrel binary,
// started as its own process in a fresh home on the test program's private
// X server, against a factory-fresh virtual keyboard named after the test.
// The journey gives only what a user gives (pointer clicks and key strokes
// through XTest at the window's place on the screen) and checks what the
// keyboard received (the simulator's decoded state) and what the screen
// shows (pixels).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Deadline.h"
#include "KestrelProcess.h"
#include "ScreenMap.h"
#include "ScreenProbe.h"
#include "VirtualKeyboardControl.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"

class AcceptanceTest : public ::testing::Test {
 protected:
  // Device arrival and removal come from a two-second poll.
  static constexpr int kDetectionMs = 8000;

  void SetUp() override;
  void TearDown() override;

  // The environment every program of the journey gets: the home, the
  // language, the preloaded virtual keyboard and the polled device monitor.
  std::map<std::string, std::string> ProgramEnvironment() const;

  // Starts kestrel and waits until its window is shown; with
  // `waitForKeyboard` also until the first detection has put the key page
  // with its profile list on the screen.
  bool StartProgram(bool waitForKeyboard = true);
  // Starts another kestrel in the same home (a second start).
  bool StartSecond(KestrelProcess& second);
  // Runs kestrelctl on the same store and keyboard; its output, or empty.
  std::string RunCtl(const std::vector<std::string>& arguments, int* exitCode = nullptr);

  // The main window as shown now (updates the window's place).
  bool FindWindow();
  // The shown windows that are main windows of the program (at the
  // desktop scale the journey gives the program, m_scale).
  std::vector<ShownWindow> MainWindows() const;
  // The program's other shown windows named after it: its icon in a tray.
  std::vector<ShownWindow> TrayIcons() const;
  // Waits for the icon in the tray; its window, or 0 when none came.
  unsigned long WaitForTrayIcon();
  // A client point or length of the program's own (logical) pixels on the
  // screen: the middle of the physical pixels of that logical pixel.
  int ToScreen(int logical) const;

  // A user's click (button 1 left, 3 right) at a point of the window, and a
  // key stroke.
  void Click(ClientPoint point, int button = 1);
  // The same at a point of the screen (the tray's icon).
  static void ClickScreen(int x, int y, int button = 1);
  // A click at a point of the first shown window titled `title` (a message
  // box, a question) once it shows; false when none showed.
  bool ClickInWindow(const std::string& title, ClientPoint point, int timeoutMs = kWaitMs);
  // Waits for a pop-up menu and clicks the middle of its row `row` of
  // `rows` rows of equal height; false when no menu showed or it stayed.
  bool ChooseMenuRow(int row, int rows);
  void Type(int virtualKey);
  // Types lower-case letters, digits, '.', '/' and spaces.
  void TypeText(const std::string& text);
  // Waits for the file question titled `title` (the program's own file
  // dialog: no portal, zenity or kdialog reaches the program here), replaces
  // the `suggested` name it shows with `path` (relative to the home folder
  // it opens in) and presses Enter.  False when the question never showed
  // or stayed open.
  bool AnswerFileQuestion(const std::string& title, const std::string& suggested, const std::string& path);
  // Opens "Activates for..." from the menu of the profile list's row `row`
  // and waits until the dialog has the keyboard.  The window takes no clicks
  // while its worker sends a switch: like a user, it right-clicks again when
  // no menu came.  False when the dialog never came.
  bool OpenActivationDialog(int row);
  // In that dialog, with the keyboard in its program field: Tab goes on by
  // place on the screen (Add, the open programs, the rules), Up picks the
  // first rule, two more Tabs reach its On switch (past Remove), and Space
  // switches the rule off.
  void SwitchFirstRuleOffFromTheField();
  // The store's current profile as kestrelctl reads it, or 0.
  int StoredCurrentProfile();
  // Waits for a message box (an import's report, a refusal) to take the
  // keyboard and closes it with Enter.  False when none showed or it stayed.
  bool AnswerMessageBox();

  // Pixels of the window as the screen shows them now.
  uint32_t Pixel(ClientPoint point);
  int CountPixels(ClientBox box, const std::function<bool(uint32_t)>& test);
  // Pixels clearly brighter than the window's dark background: text,
  // outlines, icons.
  int CountBright(ClientBox box, int brightness = 150);
  bool WaitForPixel(ClientPoint point, uint32_t colour, int timeoutMs = kWaitMs, int tolerance = 24);
  // Until the point no longer shows the colour: a row that gave its
  // selection to another may be drawn a moment after the new one.
  bool WaitForPixelGone(ClientPoint point, uint32_t colour, int timeoutMs = kWaitMs, int tolerance = 24);

  // The keyboard's decoded state (an empty object before any report).
  nlohmann::json State() const;
  bool WaitForState(const std::function<bool(const nlohmann::json&)>& test, int timeoutMs = kWaitMs);

  // Plugs the keyboard in (cable mode) or pulls it out.
  void Plug(bool connected);

  static bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

  std::string Path(const std::string& inside) const { return m_temp.Path(inside); }

  // The desktop scale the program is expected to follow, and what the
  // journey adds to its environment to set it.
  double m_scale = 1.0;
  std::map<std::string, std::string> m_extraEnvironment;

  TempFolder m_temp;
  VirtualKeyboardControl m_keyboard;
  KestrelProcess m_program;
  ShownWindow m_window;
  ScreenProbe m_screen;
};
