// A user has given three profiles different functions on the A key and told
// Kestrel which programs activate which profile; then works in those
// programs (two small windows of the test's own, of different classes,
// brought to the front through openbox as a task bar does) and the keyboard
// follows, without Kestrel taking the focus.  The same on a wlroots
// compositor: a private headless sway with two Wayland windows of the
// test's own, whose focus swaymsg moves as a user's key binding does.
#include <filesystem>

#include "AcceptanceTest.h"
#include "DesktopHelpers.h"
#include "KeyOnA.h"
#include "ScreenProbe.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "tests/focus/TestWindows.h"
#ifdef KESTREL_WAYLAND_TEST_WINDOW
#include "HeadlessSway.h"
#endif

using namespace screen_map;

namespace {

// F7, F8 and F9 on the A key (usage, function type).
nlohmann::json Function(int usage) { return nlohmann::json::array({usage, 0x20}); }
const nlohmann::json kF7 = Function(0x40);
const nlohmann::json kF8 = Function(0x41);
const nlohmann::json kF9 = Function(0x42);

std::function<bool(const nlohmann::json&)> AHolds(const nlohmann::json& function) {
  return [function](const nlohmann::json& state) { return key_on_a::AHolds(state, function); };
}

}  // namespace

class FocusJourney : public AcceptanceTest {
 protected:
  // Profile 1: A is F9; profile 2 (for Alpha): F7; profile 3 (for Beta): F8.
  void SetUpProfiles() {
    ASSERT_FALSE(RunCtl({"profiles", "list"}).empty());
    const struct {
      const char* profile;
      const char* function;
    } keys[] = {{"2", "F7"}, {"3", "F8"}, {"1", "F9"}};
    for (const auto& key : keys) {
      int code = -1;
      RunCtl({"profiles", "select", key.profile}, &code);
      ASSERT_TRUE(code == 0 || code == 3) << code;
      RunCtl({"keys", "set", "A", key.function}, &code);
      ASSERT_TRUE(code == 0 || code == 3) << code;
    }
    for (const auto& rule : {std::pair{"2", "Alpha"}, std::pair{"3", "Beta"}}) {
      int code = -1;
      RunCtl({"profile", "rules", "add", rule.first, rule.second}, &code);
      ASSERT_EQ(code, 0) << RunCtl({"profile", "rules", "list"});
    }
  }

};

TEST_F(FocusJourney, TheKeyboardFollowsTheProgramInFrontButNotKestrelItself) {
  SetUpProfiles();
  ManagedWindows desk({"Alpha", "Beta", "Gamma"});
  ASSERT_EQ(desk.Error(), "");
  TestWindows& windows = desk.Windows();
  const auto alpha = desk[0], beta = desk[1], gamma = desk[2];
  ASSERT_TRUE(StartProgram());

  // Each program brings its profile; one without a rule (and no default
  // set) brings back the profile that was current before.
  const struct {
    unsigned long window;
    const nlohmann::json& function;
    int profile;
  } steps[] = {{alpha, kF7, 2}, {beta, kF8, 3}, {gamma, kF9, 1}, {alpha, kF7, 2}};
  for (const auto& step : steps) {
    ASSERT_TRUE(windows.BringToFront(step.window));
    EXPECT_TRUE(WaitForState(AHolds(step.function))) << State()["key_map"].dump();
    EXPECT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == step.profile; }, kWaitMs));
    // Kestrel never takes the focus for it.
    EXPECT_EQ(windows.Active(), step.window);
  }

  // In Kestrel itself nothing switches: the user picks the third profile
  // by hand, and that choice holds while Kestrel stays in front.
  // (A switch for Kestrel's window would start its reports at once, before
  // the click: none may come before it.)
  ASSERT_TRUE(windows.BringToFront(m_window.id));
  m_keyboard.ClearTrace();
  const int64_t clicked = MonotonicNanoseconds();
  // The window takes no clicks while the worker still sends the last
  // switch: like a user, the journey clicks again when nothing happened.
  EXPECT_TRUE(WaitUntil(
      [&] {
        Click(ProfileRow(2));
        return WaitForState(AHolds(kF8), 1500);
      },
      kWaitMs))
      << State()["key_map"].dump();
  EXPECT_EQ(StoredCurrentProfile(), 3);
  const auto sent = m_keyboard.Trace("output");
  ASSERT_FALSE(sent.empty());
  EXPECT_GT(sent.front().nanoseconds, clicked) << "a report went out for Kestrel's own window";

  // Back in Alpha: its profile again.
  ASSERT_TRUE(windows.BringToFront(alpha));
  EXPECT_TRUE(WaitForState(AHolds(kF7))) << State()["key_map"].dump();
}

TEST_F(FocusJourney, ABurstOfFocusChangesEndsOnTheLastProgram) {
  SetUpProfiles();
  int code = -1;
  RunCtl({"profile", "rules", "default", "1"}, &code);
  ASSERT_EQ(code, 0);
  ManagedWindows desk({"Alpha", "Beta", "Gamma"});
  ASSERT_EQ(desk.Error(), "");
  TestWindows& windows = desk.Windows();
  const auto alpha = desk[0], beta = desk[1], gamma = desk[2];
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(windows.BringToFront(gamma));
  ASSERT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == 1; }, kWaitMs));

  // Faster than a key map can be sent.
  for (int round = 0; round < 3; ++round) {
    for (auto window : {alpha, gamma, beta}) windows.Activate(window);
  }
  ASSERT_TRUE(WaitUntil([&] { return windows.Active() == beta; }, kWaitMs));
  EXPECT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == 3; }, kWaitMs));
  EXPECT_TRUE(WaitForState(AHolds(kF8))) << State()["key_map"].dump();
  // The keyboard ends with the last one, also once every write is done.
  EXPECT_TRUE(WaitUntil([&] { return ShownWindows("WaitDlg").empty(); }, kWaitMs)) << "no wait dialog for a switch";
  const auto before = m_keyboard.Trace("output").size();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = m_keyboard.Trace("output").size();
        return AHolds(kF8)(State()) && now == before;
      },
      kWaitMs));
}

// The tray's tip says which profile is current and why, as the window's
// caption does: a program's rule, then no reason at all where a program
// without a rule brought back the profile chosen before, then the default
// profile for all other programs once one is set.
TEST_F(FocusJourney, TheTrayTipNamesTheProfileAndTheProgramThatChoseIt) {
  SetUpProfiles();
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running());
  desktop::Trayer tray;
  ASSERT_TRUE(tray.Running()) << "trayer did not take the tray";
  TestWindows windows;
  const auto alpha = windows.Make("Alpha");
  const auto beta = windows.Make("Beta");
  const auto gamma = windows.Make("Gamma");
  for (auto window : {alpha, beta, gamma}) ASSERT_TRUE(windows.WaitManaged(window, kWaitMs));
  ASSERT_TRUE(StartProgram());
  const unsigned long icon = WaitForTrayIcon();
  ASSERT_NE(icon, 0u) << "no icon in the tray";

  const struct {
    unsigned long window;
    bool withDefault;
    const char* tail;  // how the tip ends
  } steps[] = {
      {alpha, false, "Profile 2 \u2014 for Alpha"},
      {gamma, false, "Profile 1"},
      {beta, false, "Profile 3 \u2014 for Beta"},
      {gamma, true, "Profile 1 \u2014 for all other programs"},
  };
  for (const auto& step : steps) {
    if (step.withDefault) {
      int code = -1;
      RunCtl({"profile", "rules", "default", "1"}, &code);
      ASSERT_EQ(code, 0);
    }
    ASSERT_TRUE(windows.BringToFront(step.window));
    std::string tip;
    EXPECT_TRUE(WaitUntil(
        [&] {
          tip = desktop::WindowName(icon);
          const std::string tail = step.tail;
          return tip.size() >= tail.size() && tip.compare(tip.size() - tail.size(), tail.size(), tail) == 0;
        },
        kWaitMs))
        << "the tip: " << tip << "; wanted it to end with " << step.tail;
  }
}

TEST_F(FocusJourney, TheKeysDialogEditsTheRulesWithTheKeyboardOnly) {
  ASSERT_FALSE(RunCtl({"profiles", "list"}).empty());
  // A program of the name the rule will give is open.
  ManagedWindows desk({"alpha"});
  ASSERT_EQ(desk.Error(), "");
  ASSERT_TRUE(StartProgram());

  // The window is in front before its menu opens: a window manager that
  // gives it the focus on the click would close a menu already open.
  ASSERT_TRUE(desk.Windows().BringToFront(m_window.id));
  // The second profile's menu: "Activates for...".
  ASSERT_TRUE(OpenActivationDialog(1));

  const auto rules = [&] {
    return nlohmann::json::parse(RunCtl({"profile", "rules", "list", "--json"}), nullptr, false);
  };
  // Tab to the field, type a program, Enter adds it.
  Type(VirtualKey::Tab);
  TypeText("alpha");
  Type(VirtualKey::Return);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto now = rules();
        return now.contains("rules") && now["rules"].size() == 1 && now["rules"][0]["program"] == "alpha" &&
               now["rules"][0]["profile"] == 2 && now["rules"][0]["enabled"] == true;
      },
      kWaitMs))
      << rules().dump();
  // Enter with the field empty adds nothing and removes nothing.
  Type(VirtualKey::Return);
  SwitchFirstRuleOffFromTheField();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = rules();
        return now.contains("rules") && now["rules"].size() == 1 && now["rules"][0]["enabled"] == false;
      },
      kWaitMs))
      << rules().dump();
  // Then the default check box: Space makes this profile the default for
  // all other programs.
  Type(VirtualKey::Tab);
  Type(VirtualKey::Space);
  EXPECT_TRUE(WaitUntil([&] { return rules().value("default", nlohmann::json()) == 2; }, kWaitMs)) << rules().dump();
  // Escape closes the dialog and keeps everything.
  Type(VirtualKey::Escape);
  EXPECT_TRUE(WaitUntil([] { return ShownWindows("ActivationDlg").empty(); }, kWaitMs));
  const auto kept = rules();
  ASSERT_TRUE(kept.contains("rules"));
  EXPECT_EQ(kept["rules"].size(), 1u) << kept.dump();
  EXPECT_EQ(kept.value("default", nlohmann::json()), 2) << kept.dump();
}

TEST_F(FocusJourney, AKeyboardThatWasAwayGetsTheLastSwitchWhenItComesBack) {
  SetUpProfiles();
  ManagedWindows desk({"Alpha", "Beta", "Gamma"});
  ASSERT_EQ(desk.Error(), "");
  TestWindows& windows = desk.Windows();
  const auto alpha = desk[0], beta = desk[1], gamma = desk[2];
  // A program without a rule in front: the program starts on profile 1.
  ASSERT_TRUE(windows.BringToFront(gamma));
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(windows.BringToFront(alpha));
  ASSERT_TRUE(WaitForState(AHolds(kF7))) << State()["key_map"].dump();

  Plug(false);
  // Kestrel has seen it go once the key page (its second row marked) is
  // gone.
  ASSERT_TRUE(WaitUntil([&] { return !NearColour(Pixel(ProfileRow(1)), kSelectedRow, 24); }, kDetectionMs));
  // Away, the switches are stored (the profile becomes current) but
  // nothing reaches the keyboard, which still holds profile 2's F7.
  ASSERT_TRUE(windows.BringToFront(beta));
  ASSERT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == 3; }, kWaitMs));
  ASSERT_TRUE(windows.BringToFront(alpha));
  ASSERT_TRUE(windows.BringToFront(beta));
  ASSERT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == 3; }, kWaitMs));
  EXPECT_TRUE(AHolds(kF7)(State())) << State()["key_map"].dump();
  Plug(true);
  EXPECT_TRUE(WaitForState(AHolds(kF8), kDetectionMs + kWaitMs)) << State()["key_map"].dump();
}

#ifdef KESTREL_WAYLAND_TEST_WINDOW
// A sway session: the program's window is on the X server (as under
// Xwayland), the programs the user works in are Wayland windows that the X
// server never sees, so only the compositor's own window list can tell
// which one is in front.
TEST_F(FocusJourney, OnSwayTheKeyboardFollowsTheWaylandProgramInFront) {
  wayland_test::HeadlessSway sway;
  if (!sway.Start()) GTEST_SKIP() << "headless sway cannot start here: " << sway.Error();
  SetUpProfiles();
  // As a sway session sets them: the socket's bare name, found in the
  // runtime folder.
  m_extraEnvironment["WAYLAND_DISPLAY"] = std::filesystem::path(sway.WaylandSocket()).filename().string();
  m_extraEnvironment["XDG_RUNTIME_DIR"] = sway.RuntimeFolder();

  ASSERT_TRUE(StartProgram());

  // sway gives each new window the focus: opening a program brings its
  // profile.
  const struct {
    const char* appId;
    const nlohmann::json& function;
    int profile;
  } programs[] = {{"Alpha", kF7, 2}, {"Beta", kF8, 3}};
  for (const auto& program : programs) {
    SCOPED_TRACE(program.appId);
    ASSERT_TRUE(sway.OpenWindow(program.appId));
    ASSERT_TRUE(WaitForState(AHolds(program.function))) << State()["key_map"].dump() << sway.Log();
    EXPECT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == program.profile; }, kWaitMs));
  }
  // Then the user moves the focus between them.
  for (const auto& program : {programs[0], programs[1], programs[0]}) {
    SCOPED_TRACE(program.appId);
    ASSERT_TRUE(sway.Swaymsg("[app_id=\"" + std::string(program.appId) + "\"] focus")) << sway.Log();
    ASSERT_TRUE(WaitForState(AHolds(program.function))) << State()["key_map"].dump();
    EXPECT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == program.profile; }, kWaitMs));
  }
}
#endif
