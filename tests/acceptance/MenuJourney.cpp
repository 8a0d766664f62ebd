// A user works in another program, then right-clicks a key or a profile in
// Kestrel's window behind it.  The window manager (openbox, which focuses
// and raises on click) hands the focus to Kestrel with that same click, and
// the menu the click opened must stay open for the user to choose from: no
// second right-click.  It still closes on Escape, and when the user goes
// back to the other program.
#include <vector>

#include "AcceptanceTest.h"
#include "KeyOnA.h"
#include "DesktopHelpers.h"
#include "ScreenProbe.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "tests/focus/TestWindows.h"

using namespace key_on_a;
using namespace screen_map;

class MenuJourney : public AcceptanceTest {
 protected:
  // The one menu shown now, if any.
  bool FindMenu(ShownWindow& menu) {
    const auto menus = ShownWindows("Menu Window");
    if (menus.size() != 1) return false;
    menu = menus.front();
    return true;
  }

  // A grid of the menu's pixels as the screen shows them now.
  std::vector<uint32_t> MenuPixels(const ShownWindow& menu) {
    std::vector<uint32_t> pixels;
    if (!m_screen.Capture()) return pixels;
    for (int y = 1; y < menu.height; y += 3) {
      for (int x = 1; x < menu.width; x += 3) pixels.push_back(m_screen.At(menu.x + x, menu.y + y));
    }
    return pixels;
  }

  // Puts `other` in front, then right-clicks `where` in Kestrel's window
  // behind it.  True once the window manager has made Kestrel's window the
  // active one and the menu the click opened is shown.
  bool RightClickFromBehind(TestWindows& windows, ::Window other, ClientPoint where, ShownWindow& menu) {
    if (!windows.BringToFront(other) || !FindWindow()) return false;
    Click(where, 3);
    return WaitUntil([&] { return windows.Active() == m_window.id && FindMenu(menu); }, kWaitMs);
  }

  // The menu has taken the Down key and drawn its first row chosen: the
  // program has read the click's focus change before the key, so a menu
  // that the focus change closed is gone by now.
  bool MenuTakesKeys(const ShownWindow& menu) {
    const auto before = MenuPixels(menu);
    Type(VirtualKey::Down);
    return WaitUntil([&] { return MenuPixels(menu) != before; }, kWaitMs);
  }
};

TEST_F(MenuJourney, TheFirstRightClickOnAWindowBehindAnotherOpensAMenuThatStays) {
  int code = -1;
  RunCtl({"keys", "set", "A", "F7"}, &code);
  ASSERT_TRUE(code == 0 || code == 3) << code;
  ManagedWindows desk({"Alpha"});
  ASSERT_EQ(desk.Error(), "");
  TestWindows& windows = desk.Windows();
  const auto alpha = desk[0];
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();

  // The key's menu and the current profile's menu (right-clicking another
  // profile would make it current): each takes the keyboard, and
  // closes on Escape, or when the user goes back to the other program (as
  // a task bar or a pager does it, the menu holding the keyboard).
  const struct {
    const char* what;
    ClientPoint where;
    bool byEscape;
  } cases[] = {{"a key, Escape", kKeyA, true},
               {"a profile, Escape", ProfileRow(0), true},
               {"a key, another program", kKeyA, false},
               {"a profile, another program", ProfileRow(0), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShownWindow menu;
    ASSERT_TRUE(RightClickFromBehind(windows, alpha, c.where, menu)) << "no menu after the first right-click";
    EXPECT_TRUE(MenuTakesKeys(menu)) << "the menu did not take the keyboard";
    EXPECT_TRUE(FindMenu(menu)) << "the menu closed";
    if (c.byEscape) Type(VirtualKey::Escape);
    else windows.Activate(alpha);
    EXPECT_TRUE(WaitUntil([&] { return ShownWindows("Menu Window").empty(); }, kWaitMs)) << "the menu stayed open";
  }

  // Chosen from the keyboard, the key menu's first row gives A its own
  // function back.
  ASSERT_TRUE(AHoldsF7(State())) << State()["key_map"].dump();
  ShownWindow menu;
  ASSERT_TRUE(RightClickFromBehind(windows, alpha, kKeyA, menu));
  ASSERT_TRUE(MenuTakesKeys(menu));
  Type(VirtualKey::Return);
  EXPECT_TRUE(WaitForState(AIsPlain)) << State()["key_map"].dump();
  EXPECT_TRUE(WaitUntil([&] { return ShownWindows("Menu Window").empty(); }, kWaitMs));
  const auto stored = nlohmann::json::parse(RunCtl({"keys", "show", "--json"}), nullptr, false);
  ASSERT_TRUE(stored.is_object() && stored.contains("keys")) << stored.dump();
  EXPECT_TRUE(stored["keys"].empty()) << stored.dump();
}
