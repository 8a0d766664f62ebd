// The borderless window on a desktop as users of window managers and trays
// meet it: it appears with its picture already in it, it moves when its header or background is dragged (by the
// window manager where one runs, by itself where none does), the window
// manager's close asks or acts like the close button and ends with status
// 0, hiding without a tray never leaves a dead window behind, the tray
// icon is a square of the tray's size with a tip that names the keyboard's
// state, and a tray started after the program still gets the icon.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "AcceptanceTest.h"
#include "DesktopHelpers.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"

// After the test headers: Xlib's None would stand for gtest's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace screen_map;

namespace {

// Places with no control under them: the header beside the caption, and
// the tab strip's background below its tabs.
constexpr ClientPoint kHeader{900, 22};
constexpr ClientPoint kBottomEdge{41, 640};
constexpr int kF4 = VirtualKey::F1 + 3;
constexpr int kWaveRow = 2;

// What a window of the given size shows at the moment the server maps it:
// the display watches the root for MapNotify and reads the window at once,
// before the program could paint after the map.  The pixels of a 16 x 16
// grid, or nothing when no such window was mapped within the deadline.
class MapWatcher {
 public:
  MapWatcher() : m_display(XOpenDisplay(nullptr)) {
    if (m_display) {
      XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
      XSync(m_display, False);
    }
  }
  ~MapWatcher() {
    if (m_display) XCloseDisplay(m_display);
  }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  std::vector<uint32_t> FirstMapped(int width, int height, int timeoutMs) {
    std::vector<uint32_t> grid;
    if (!m_display) return grid;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (!XPending(m_display)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      XEvent event;
      XNextEvent(m_display, &event);
      if (event.type != MapNotify) continue;
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(m_display, event.xmap.window, &attributes) || attributes.width != width ||
          attributes.height != height) {
        continue;
      }
      XImage* image = XGetImage(m_display, event.xmap.window, 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), AllPlanes, ZPixmap);
      if (!image) return grid;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          grid.push_back(static_cast<uint32_t>(XGetPixel(image, (2 * x + 1) * width / 32, (2 * y + 1) * height / 32)) &
                         0xFFFFFFu);
        }
      }
      XDestroyImage(image);
      return grid;
    }
    return grid;
  }

 private:
  Display* m_display;
};

}  // namespace

class DesktopJourney : public AcceptanceTest {
 protected:
  std::string StoredSettings() const { return ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or(""); }
  void StoreExitMode(int mode) {
    std::filesystem::create_directories(Path("home/.config/Kestrel"));
    WriteTextFile(Path("home/.config/Kestrel/settings.conf"), "exit_mode=" + std::to_string(mode) + "\n");
  }

  // Presses at `grab` and moves the pointer by (dx, dy) until the window
  // has followed it (the move may begin a moment after the press), then
  // releases.  True when the window ended up moved by (dx, dy).
  bool Drag(ClientPoint grab, int dx, int dy) {
    if (!FindWindow()) return false;
    const ShownWindow before = m_window;
    const int x = before.x + grab.x, y = before.y + grab.y;
    platform::SynthesizeMouseMove(x, y);
    // The press must find the background under the pointer: the program
    // has seen the pointer there once a small move changes nothing else.
    platform::SynthesizeMouseMove(x + 1, y);
    platform::SynthesizeMouseMove(x, y);
    WaitUntil([] { return ShownWindows("WaitDlg").empty(); }, 5000);
    platform::SynthesizeButton(1, true);
    int step = 0;
    const bool followed = WaitUntil(
        [&] {
          // A small wobble around the target keeps motion coming.
          platform::SynthesizeMouseMove(x + dx + (++step % 2), y + dy);
          return FindWindow() && m_window.x != before.x;
        },
        10000);
    platform::SynthesizeMouseMove(x + dx, y + dy);
    platform::SynthesizeMouseMove(x + dx, y + dy + 1);
    platform::SynthesizeMouseMove(x + dx, y + dy);
    const bool settled = WaitUntil(
        [&] {
          return FindWindow() && std::abs(m_window.x - (before.x + dx)) <= 2 &&
                 std::abs(m_window.y - (before.y + dy)) <= 2;
        },
        followed ? 5000 : 0);
    platform::SynthesizeButton(1, false);
    return followed && settled;
  }

  bool MainWindowShown() { return !MainWindows().empty(); }
  // The light page is shown: its mode list marks the factory's current
  // mode (Wave, the third row), where the key page shows an unmarked
  // profile row.
  bool LightPageShown() { return WaitForPixel(ModeRow(kWaveRow), kSelectedRow, 5000); }
};

// The window is mapped with its first picture in it: what a user sees the
// moment it appears is the window, not a black rectangle.  With and without
// a window manager (which frames the window before it maps it).
TEST_F(DesktopJourney, TheWindowAppearsWithItsPictureNotBlack) {
  for (const bool withWindowManager : {false, true}) {
    SCOPED_TRACE(withWindowManager ? "with openbox" : "without a window manager");
    std::unique_ptr<desktop::Openbox> openbox;
    if (withWindowManager) {
      openbox = std::make_unique<desktop::Openbox>();
      ASSERT_TRUE(openbox->Running()) << "openbox did not take the screen";
    }
    MapWatcher watcher;
    ASSERT_TRUE(m_program.Start(KESTREL_PROGRAM, {}, ProgramEnvironment(), Path("logs/kestrel.log")));
    const std::vector<uint32_t> shown = watcher.FirstMapped(kWindowWidth, kWindowHeight, 10000);
    ASSERT_FALSE(shown.empty()) << "the window was never mapped";
    const auto black = std::count(shown.begin(), shown.end(), 0u);
    const auto bright = std::count_if(shown.begin(), shown.end(), [](uint32_t c) { return Brightness(c) >= 150; });
    EXPECT_LT(black, static_cast<long>(shown.size()) / 10) << black << " of " << shown.size() << " probes black";
    EXPECT_GT(bright, 0) << "no text or picture in the first frame";
    m_program.Stop();
  }
}

TEST_F(DesktopJourney, DraggingTheHeaderOrBackgroundMovesTheWindowUnderAWindowManager) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  ASSERT_TRUE(StartProgram());
  const struct {
    const char* where;
    ClientPoint grab;
    int dx, dy;
  } cases[] = {{"header", kHeader, -150, 90}, {"bottom edge", kBottomEdge, 120, -60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(FindWindow());
    const ShownWindow before = m_window;
    EXPECT_TRUE(Drag(c.grab, c.dx, c.dy)) << "the window stayed at " << m_window.x << "," << m_window.y
                                          << " (from " << before.x << "," << before.y << ")";
  }
  // A double click on the header leaves the window where it is, as it is.
  ASSERT_TRUE(FindWindow());
  const ShownWindow before = m_window;
  platform::SynthesizeMouseMove(before.x + kHeader.x, before.y + kHeader.y);
  for (int i = 0; i < 2; ++i) {
    platform::SynthesizeButton(1, true);
    platform::SynthesizeButton(1, false);
  }
  // The program still answers: a click on the light tab shows its page.
  Click(kLightTab);
  EXPECT_TRUE(LightPageShown()) << "the light page did not show";
  ASSERT_TRUE(FindWindow());
  EXPECT_EQ(m_window.x, before.x);
  EXPECT_EQ(m_window.y, before.y);
  EXPECT_EQ(m_window.width, before.width);
  EXPECT_EQ(m_window.height, before.height);
  EXPECT_TRUE(m_program.IsRunning());
}

TEST_F(DesktopJourney, WithoutAWindowManagerTheWindowMovesItself) {
  // A window manager that crashed leaves its list of features on the
  // screen; the program must not ask it to move the window.
  struct TracesCleared {
    ~TracesCleared() { desktop::ClearWindowManagerTraces(); }
  } cleared;
  {
    desktop::Openbox openbox;
    ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
    ASSERT_TRUE(WaitUntil([] { return desktop::RootHasProperty("_NET_SUPPORTED"); }, 10000));
    openbox.Crash();
  }
  ASSERT_FALSE(desktop::SelectionOwned("WM_S0"));
  ASSERT_TRUE(desktop::RootHasProperty("_NET_SUPPORTED"));
  ASSERT_TRUE(StartProgram());
  EXPECT_TRUE(Drag(kHeader, 130, 70));
}

TEST_F(DesktopJourney, TheWindowManagersCloseTakesTheCloseButtonsWay) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  // No choice stored: the question, as from the close button; leaving it
  // keeps the program; answering "exit" ends it with status 0.
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(desktop::SendWindowManagerClose(m_window.id));
  ASSERT_TRUE(WaitUntil([] { return !ShownWindows("CloseWindowTipDlg").empty(); }, 10000))
      << "the window manager's close asked nothing";
  EXPECT_TRUE(m_program.IsRunning());
  ASSERT_TRUE(ClickInWindow("CloseWindowTipDlg", kExitChoice));
  ASSERT_TRUE(ClickInWindow("CloseWindowTipDlg", kConfirmClose));
  auto exitCode = m_program.WaitForExit(10000);
  ASSERT_TRUE(exitCode.has_value()) << "the program still runs";
  EXPECT_EQ(*exitCode, 0);
  EXPECT_NE(StoredSettings().find("exit_mode=2"), std::string::npos) << StoredSettings();

  // "Exit" stored: Alt+F4, which openbox turns into the same close, ends
  // the program at once with status 0.
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == m_window.id; }, 5000)) << "the window never had the focus";
  platform::SynthesizeKey(VirtualKey::Menu, true);
  platform::SynthesizeKey(kF4, true);
  platform::SynthesizeKey(kF4, false);
  platform::SynthesizeKey(VirtualKey::Menu, false);
  exitCode = m_program.WaitForExit(10000);
  ASSERT_TRUE(exitCode.has_value()) << "Alt+F4 did not end the program";
  EXPECT_EQ(*exitCode, 0);

  // "Hide" stored and no tray: the window manager minimises the window and
  // kestrelctl show brings it back.
  StoreExitMode(1);
  ASSERT_TRUE(StartProgram());
  const unsigned long window = m_window.id;
  ASSERT_TRUE(desktop::SendWindowManagerClose(window));
  EXPECT_TRUE(WaitUntil([&] { return !MainWindowShown(); }, 10000)) << "the window is still shown";
  EXPECT_TRUE(ShownWindows("CloseWindowTipDlg").empty());
  EXPECT_TRUE(m_program.IsRunning());
  int code = -1;
  RunCtl({"show"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WaitUntil([&] { return FindWindow() && m_window.id == window; }, 10000)) << "show did not bring it back";
}

TEST_F(DesktopJourney, HidingWithoutTrayOrWindowManagerWithdrawsTheWindowUntilShownAgain) {
  ASSERT_FALSE(desktop::SelectionOwned("WM_S0"));
  ASSERT_TRUE(StartProgram());
  Click(kCloseButton);
  std::vector<ShownWindow> question;
  ASSERT_TRUE(WaitUntil([&] { return !(question = ShownWindows("CloseWindowTipDlg")).empty(); }, 10000));
  // The question says where the window goes: it is taller by that note.
  EXPECT_GT(question.front().height, 200);
  ASSERT_TRUE(FindWindow());
  EXPECT_GT(CountPixels({question.front().x - m_window.x + 30, question.front().y - m_window.y + 190,
                         question.front().x - m_window.x + 330, question.front().y - m_window.y + 232},
                        [](uint32_t c) { return Brightness(c) >= 150; }),
            40)
      << "no note under the choices";
  ASSERT_TRUE(ClickInWindow("CloseWindowTipDlg", kHideChoice));
  ASSERT_TRUE(ClickInWindow("CloseWindowTipDlg", kConfirmClose));
  // Withdrawn, not left on the screen unpainted.
  EXPECT_TRUE(WaitUntil([&] { return !MainWindowShown(); }, 10000)) << "the window stays on the screen";
  EXPECT_TRUE(m_program.IsRunning());

  // kestrelctl show brings it back, painted and taking clicks.
  int code = -1;
  RunCtl({"show"}, &code);
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(WaitUntil([&] { return FindWindow(); }, 10000)) << "show did not bring the window back";
  EXPECT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow, 5000));
  Click(kLightTab);
  EXPECT_TRUE(LightPageShown()) << "the window takes no clicks";

  // Hidden again (the choice is kept), a second start brings it back.
  Click(kCloseButton);
  ASSERT_TRUE(WaitUntil([&] { return !MainWindowShown(); }, 10000));
  KestrelProcess second;
  ASSERT_TRUE(StartSecond(second));
  EXPECT_TRUE(second.WaitForExit(10000).has_value());
  EXPECT_TRUE(WaitUntil([&] { return FindWindow(); }, 10000)) << "a second start did not bring it back";
}

TEST_F(DesktopJourney, TrayIconIsASquareOfTheTraysHeightWithTheKeyboardsStateAsItsTip) {
  desktop::Trayer tray;
  ASSERT_TRUE(tray.Running()) << "trayer did not take the tray";
  ASSERT_TRUE(StartProgram());
  std::vector<ShownWindow> icons;
  const auto findIcon = [&] {
    icons = TrayIcons();
    return icons.size() == 1 && icons.front().width >= 16;
  };
  ASSERT_TRUE(WaitUntil(findIcon, 10000)) << "no icon in the tray"
                                          << (icons.empty() ? "" : ", one of width " + std::to_string(icons.front().width));
  const ShownWindow icon = icons.front();
  EXPECT_EQ(icon.width, icon.height) << icon.width << " x " << icon.height;
  EXPECT_GE(icon.height, 16);
  EXPECT_LE(icon.height, desktop::Trayer::kHeight);
  // The picture fills its square: something other than the tray shows in
  // its middle.
  ASSERT_TRUE(m_screen.Capture());
  const uint32_t corner = m_screen.At(icon.x, icon.y);
  EXPECT_GT(m_screen.Count(icon.x + icon.width / 4, icon.y + icon.height / 4, icon.x + icon.width * 3 / 4,
                           icon.y + icon.height * 3 / 4, [&](uint32_t c) { return !NearColour(c, corner, 24); }),
            icon.width * icon.height / 8);

  // Resting on the icon shows the tip with the keyboard's state.
  platform::SynthesizeMouseMove(icon.x + icon.width / 2, icon.y + icon.height / 2);
  std::vector<ShownWindow> tips;
  EXPECT_TRUE(WaitUntil([&] { return !(tips = ShownWindows("tooltips_class32")).empty(); }, 10000)) << "no tip";
  // Beside the icon, not over it (where it would take the pointer away).
  if (!tips.empty()) {
    EXPECT_TRUE(tips.front().y >= icon.y + icon.height || tips.front().y + tips.front().height <= icon.y)
        << "the tip at " << tips.front().x << "," << tips.front().y << " covers the icon";
  }
  std::string name;
  EXPECT_TRUE(WaitUntil([&] { return (name = desktop::WindowName(icon.id)).find("connected") != std::string::npos; },
                        5000));
  EXPECT_EQ(name.rfind("Kestrel: ", 0), 0u) << name;
  EXPECT_NE(name.find("Profile"), std::string::npos) << name;
  // Leaving it takes the tip away.
  platform::SynthesizeMouseMove(icon.x + icon.width / 2, icon.y + 300);
  EXPECT_TRUE(WaitUntil([] { return ShownWindows("tooltips_class32").empty(); }, 10000)) << "the tip stays";
}

// With no tray when the program starts, a tray started later still gets
// the icon: the program hears of the tray when it takes its selection.
TEST_F(DesktopJourney, ATrayStartedAfterTheProgramGetsTheIcon) {
  ASSERT_FALSE(desktop::SelectionOwned("_NET_SYSTEM_TRAY_S0"));
  ASSERT_TRUE(StartProgram(false));
  const auto iconShown = [&] { return !TrayIcons().empty(); };
  ASSERT_FALSE(iconShown());
  desktop::Trayer tray;
  ASSERT_TRUE(tray.Running()) << "trayer did not take the tray";
  EXPECT_TRUE(WaitUntil(iconShown, 10000)) << "no icon in the tray started later";
  // And again when that tray goes and another one comes.
  tray.Stop();
  ASSERT_TRUE(WaitUntil([&] { return !iconShown(); }, 10000));
  desktop::Trayer second;
  ASSERT_TRUE(second.Running()) << "trayer did not take the tray";
  EXPECT_TRUE(WaitUntil(iconShown, 10000)) << "no icon in the second tray";
}
