// On GNOME and KDE Plasma the desktop's shell says which window is in
// front: Kestrel's extension (or KWin script) calls the program on the
// session bus from the shell's own connection.  The journey's stand-in
// owns org.gnome.Shell on a bus of the journey's own and reports windows as
// the extension does; the keyboard follows.  Another program on the same
// bus that reports a window is refused and changes nothing.
#include <filesystem>
#include <regex>

#include "AcceptanceTest.h"
#include "BusFixture.h"
#include "KeyOnA.h"
#include "SessionBuses.h"

using namespace key_on_a;
using namespace screen_map;

namespace {

constexpr char kStandIn[] = KESTREL_SOURCE_DIR "/tests/common/standins/shell_stand_in.py";
// F9 as a plain function key: the A key of the first profile.
const nlohmann::json kF9OnA = nlohmann::json::array({0x42, 0x20});

}  // namespace

class ShellFocusJourney : public BusJourney {
 protected:
  void TearDown() override {
    m_shell.Stop();
    BusJourney::TearDown();
  }

  // The first profile's A is F9, the second's (for "steam") F7; the
  // first is current.
  void SetUpProfiles() {
    for (const auto& key : {std::pair{"2", "F7"}, std::pair{"1", "F9"}}) {
      int code = -1;
      RunCtl({"profiles", "select", key.first}, &code);
      ASSERT_TRUE(code == 0 || code == 3) << code;
      RunCtl({"keys", "set", "A", key.second}, &code);
      ASSERT_TRUE(code == 0 || code == 3) << code;
    }
    int code = -1;
    RunCtl({"profile", "rules", "add", "2", "steam"}, &code);
    ASSERT_EQ(code, 0);
  }

  // Starts the stand-in as the owner of `name` and waits until it is.
  bool StartShell(const std::string& name) {
    if (!m_shell.Start("/usr/bin/python3", {kStandIn, name}, ProgramEnvironment(), Path("logs/shell.log"))) {
      return false;
    }
    return WaitUntil(
        [&] {
          return Busctl({"call", "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "NameHasOwner", "s", name})
                     .find("b true") != std::string::npos;
        },
        kWaitMs);
  }

  // The shell reports `application` in front; the error's name Kestrel
  // answered with, or empty when it took the report.
  std::string ShellReports(const std::string& name, const std::string& application) {
    const std::string answer = Client({"/usr/bin/gdbus", "call", "--session", "--dest", name, "--object-path",
                                       "/org/kestrel/Test", "--method", "org.kestrel.Test.Report", application,
                                       application + " window"});
    return answer;
  }

  KestrelProcess m_shell;
};

TEST_F(ShellFocusJourney, TheGnomeShellsReportsSwitchProfilesAndNoOtherProgramsDo) {
  if (!SessionBuses::HaveMock()) GTEST_SKIP() << "python3-dbus is not installed";
  SetUpProfiles();
  ASSERT_TRUE(StartOnBus());
  ASSERT_TRUE(WaitForState([](const nlohmann::json& state) { return AHolds(state, kF9OnA); }));
  // The shell comes to the bus after Kestrel, as after a restart of the
  // shell.
  ASSERT_TRUE(StartShell("org.gnome.Shell"));

  // Any other program's report is refused and switches nothing.
  int code = -1;
  const std::string refused =
      Gdbus("org.kestrel.Focus1.WindowActivated", {"steam", "Steam"}, &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(refused.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << refused;

  // The shell's report switches: Steam in front brings the second profile.
  EXPECT_EQ(ShellReports("org.gnome.Shell", "steam"), "('',)\n");
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return AHoldsF7(state); })) << State()["key_map"].dump();
  EXPECT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == 2; }, kWaitMs));
  // A program without a rule brings back the profile from before.
  EXPECT_EQ(ShellReports("org.gnome.Shell", "org.gnome.TextEditor"), "('',)\n");
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return AHolds(state, kF9OnA); }))
      << State()["key_map"].dump();
  EXPECT_TRUE(WaitUntil([&] { return StoredCurrentProfile() == 1; }, kWaitMs));

  // On Plasma, KWin's connection is the one: the GNOME shell has gone, a
  // KWin has come.
  m_shell.Stop();
  ASSERT_TRUE(StartShell("org.kde.KWin"));
  EXPECT_EQ(ShellReports("org.kde.KWin", "steam"), "('',)\n");
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return AHoldsF7(state); })) << State()["key_map"].dump();
}

TEST_F(ShellFocusJourney, AProgramOwningAnotherNameIsNotTheShell) {
  if (!SessionBuses::HaveMock()) GTEST_SKIP() << "python3-dbus is not installed";
  SetUpProfiles();
  ASSERT_TRUE(StartOnBus());
  ASSERT_TRUE(StartShell("org.example.NotAShell"));
  EXPECT_EQ(ShellReports("org.example.NotAShell", "steam"), "('org.freedesktop.DBus.Error.AccessDenied',)\n");
  // What it asked for did not happen: the first profile stays.
  EXPECT_EQ(StoredCurrentProfile(), 1);
  EXPECT_TRUE(AHolds(State(), kF9OnA)) << State()["key_map"].dump();
}

namespace {

struct NotifyCall {
  std::string summary;
  std::string body;
  unsigned replaces = 0;
  bool transient = false;
};

// The Notify calls the stand-in daemon counted, as gdbus prints them:
// ([(uint64 …, [<'Kestrel'>, <uint32 0>, <'kestrel'>, <'summary'>,
// <'body'>, <@as []>, <{'transient': <true>, …}>, <-1>]), …],)
std::vector<NotifyCall> ParseNotifyCalls(const std::string& printed) {
  std::vector<NotifyCall> calls;
  const std::regex call(R"(\[<'Kestrel'>, <uint32 (\d+)>, <'kestrel'>, <'([^']*)'>, <'([^']*)'>, <@as \[\]>, <\{([^}]*)\}>)");
  for (auto it = std::sregex_iterator(printed.begin(), printed.end(), call); it != std::sregex_iterator(); ++it) {
    NotifyCall one;
    one.replaces = static_cast<unsigned>(std::stoul((*it)[1]));
    one.summary = (*it)[2];
    one.body = (*it)[3];
    one.transient = (*it)[4].str().find("'transient': <true>") != std::string::npos;
    calls.push_back(one);
  }
  return calls;
}

// The settings page's check box "Tell me when the profile changes".
constexpr ClientPoint kProfileNoticesBox{935, 184};

}  // namespace

class ProfileNoticeJourney : public ShellFocusJourney {
 protected:
  void TearDown() override {
    m_daemon.Stop();
    ShellFocusJourney::TearDown();
  }

  bool StartNotificationDaemon() {
    if (!m_daemon.Start("/usr/bin/python3", {"-m", "dbusmock", "--session", "--template", "notification_daemon"},
                        ProgramEnvironment(), Path("logs/notifications.log"))) {
      return false;
    }
    return WaitUntil([&] { return Client({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                                          "--object-path", "/org/freedesktop/Notifications", "--method",
                                          "org.freedesktop.Notifications.GetServerInformation"})
                                       .find("mock-notify") != std::string::npos; },
                     kWaitMs);
  }

  std::vector<NotifyCall> NotifyCalls() {
    return ParseNotifyCalls(Client({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                                    "--object-path", "/org/freedesktop/Notifications", "--method",
                                    "org.freedesktop.DBus.Mock.GetMethodCalls", "Notify"}));
  }

  // Until the daemon has been told `count` notices; they, or what came.
  std::vector<NotifyCall> WaitForNotices(size_t count) {
    std::vector<NotifyCall> calls;
    WaitUntil([&] { return (calls = NotifyCalls()).size() >= count; }, kWaitMs);
    return calls;
  }

  void SelectOverTheBus(int profile) {
    int code = -1;
    Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Profiles1", "Select", "i",
            std::to_string(profile)},
           &code);
    ASSERT_EQ(code, 0);
  }

  std::string StoredSettings() const { return ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or(""); }

  KestrelProcess m_daemon;
};

TEST_F(ProfileNoticeJourney, EachChangeFromOutsideTakesTheLastNoticesPlaceAndTheWindowsOwnGiveNone) {
  if (!SessionBuses::HaveMock()) GTEST_SKIP() << "python3-dbusmock is not installed";
  SetUpProfiles();
  ASSERT_TRUE(StartNotificationDaemon());
  ASSERT_TRUE(StartOnBus());
  ASSERT_TRUE(StartShell("org.gnome.Shell"));

  // A rule: Steam came to the front.
  ASSERT_EQ(ShellReports("org.gnome.Shell", "steam"), "('',)\n");
  auto calls = WaitForNotices(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "Profile 2");
  EXPECT_EQ(calls[0].body, "because steam is in front");
  EXPECT_EQ(calls[0].replaces, 0u);
  EXPECT_TRUE(calls[0].transient);

  // Another program (kestrelctl goes the same way): the notice replaces
  // the first one (the daemon gave it id 1).
  SelectOverTheBus(3);
  calls = WaitForNotices(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].summary, "Profile 3");
  EXPECT_EQ(calls[1].body, "chosen by another program");
  EXPECT_EQ(calls[1].replaces, 1u);

  // The user's own choice in the window is not announced: the next notice
  // is that of the next change from outside.
  EXPECT_TRUE(WaitUntil(
      [&] {
        Click(ProfileRow(0));
        return WaitUntil([&] { return StoredCurrentProfile() == 1; }, 1500);
      },
      kWaitMs));
  SelectOverTheBus(2);
  calls = WaitForNotices(3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].summary, "Profile 2");
  EXPECT_EQ(calls[2].replaces, 1u);

  // Unchecked on the settings page: no notice until it is checked again.
  // (The window takes no clicks while its worker sends a switch: like a
  // user, the journey clicks again when nothing happened.)
  const auto toggleNotices = [&](const char* stored) {
    return WaitUntil(
        [&] {
          Click(kSettingsTab);
          Click(kProfileNoticesBox);
          return WaitUntil([&] { return StoredSettings().find(stored) != std::string::npos; }, 1500);
        },
        kWaitMs);
  };
  ASSERT_TRUE(toggleNotices("quiet_profile_changes=1"));
  SelectOverTheBus(3);
  ASSERT_TRUE(toggleNotices("quiet_profile_changes=0"));
  SelectOverTheBus(1);
  calls = WaitForNotices(4);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].summary, "Profile 1");
}

TEST_F(ProfileNoticeJourney, WithoutANotificationDaemonAChangeStillHappens) {
  SetUpProfiles();
  ASSERT_TRUE(StartOnBus());
  SelectOverTheBus(2);
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return AHoldsF7(state); })) << State()["key_map"].dump();
  SelectOverTheBus(1);
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return AHolds(state, kF9OnA); }))
      << State()["key_map"].dump();
  EXPECT_TRUE(m_program.IsRunning());
}

// On KDE Plasma Kestrel puts its script into KWin while it runs: a stand-in
// KWin (python3-dbusmock's object at /Scripting, which notes every call)
// sees it unload a script left behind, load its own from beside the
// program and start it; and unload it when the user closes Kestrel.
TEST_F(ShellFocusJourney, TheKWinScriptIsLoadedWhileKestrelRunsAndUnloadedWhenItEnds) {
  if (!SessionBuses::HaveMock()) GTEST_SKIP() << "python3-dbusmock is not installed";
  KestrelProcess kwin;
  ASSERT_TRUE(kwin.Start("/usr/bin/python3",
                         {"-m", "dbusmock", "--session", "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting"},
                         ProgramEnvironment(), Path("logs/kwin.log")));
  const auto kwinCall = [&](const std::string& method, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.KWin",
                                        "--object-path", "/Scripting", "--method", method};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Client(command);
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        return kwinCall("org.freedesktop.DBus.Mock.AddMethods",
                        {"org.kde.kwin.Scripting",
                         "[('loadScript', 'ss', 'i', 'ret = 3'), ('start', '', '', ''), "
                         "('unloadScript', 's', 'b', 'ret = True')]"}) == "()\n";
      },
      kWaitMs));
  // Closing the window ends the program.
  std::filesystem::create_directories(Path("home/.config/Kestrel"));
  ASSERT_TRUE(WriteTextFile(Path("home/.config/Kestrel/settings.conf"), "exit_mode=2\n"));
  ASSERT_TRUE(StartOnBus());

  std::string calls;
  EXPECT_TRUE(WaitUntil(
      [&] { return (calls = kwinCall("org.freedesktop.DBus.Mock.GetCalls", {})).find("'start'") != std::string::npos; },
      kWaitMs))
      << calls;
  const std::regex order(R"('unloadScript', \[<'kestrel-focus'>\]\), \((?:uint64 )?\d+, 'loadScript', \[<'([^']*)'>, <'kestrel-focus'>\]\), \((?:uint64 )?\d+, 'start')");
  std::smatch loaded;
  ASSERT_TRUE(std::regex_search(calls, loaded, order)) << calls;
  EXPECT_TRUE(std::filesystem::is_regular_file(loaded[1].str())) << loaded[1];
  EXPECT_NE(loaded[1].str().find("kwin/kestrel-focus.js"), std::string::npos) << loaded[1];

  // The window takes no clicks while its worker sends: the user clicks
  // again.
  ASSERT_TRUE(WaitUntil(
      [&] {
        Click(kCloseButton);
        return m_program.WaitForExit(1500).has_value();
      },
      kWaitMs));
  calls = kwinCall("org.freedesktop.DBus.Mock.GetCalls", {});
  const size_t start = calls.find("'start'");
  ASSERT_NE(start, std::string::npos) << calls;
  EXPECT_NE(calls.find("'unloadScript', [<'kestrel-focus'>]", start), std::string::npos) << calls;
  kwin.Stop();
}
