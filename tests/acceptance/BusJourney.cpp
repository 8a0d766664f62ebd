// Other programs drive the running window over a session bus of the
// journey's own: the desktop's command-line clients (busctl, gdbus) call
// the program, and what they change reaches the store, the window and the
// keyboard; what they get wrong is refused with a named error and changes
// nothing.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dbus/dbus.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "AcceptanceTest.h"
#include "BusFixture.h"
#include "DesktopHelpers.h"
#include "KeyOnA.h"
#include "ScreenProbe.h"
#include "tests/common/LoopbackPort.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "tests/focus/TestWindows.h"

using namespace key_on_a;
using namespace screen_map;

namespace {
constexpr uint8_t kKeyMapCommand = 0x8D;
constexpr uint8_t kMacroCommand = 0x8E;

// A macro file as the window exports it: one tap of A.
void WriteTapMacro(const std::string& path) {
  std::ofstream(path, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro><macroinfo name=\"m\" times=\"1\"/><macroitems>\r\n"
         "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>\r\n"
         "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"10\"/>\r\n</macroitems></macro>\r\n";
}

int CountOutput(const std::vector<TraceLine>& trace, uint8_t command) {
  int count = 0;
  for (const TraceLine& line : trace) {
    if (line.bytes.size() > 1 && line.bytes[1] == command) ++count;
  }
  return count;
}

}  // namespace

TEST_F(BusJourney, AKeyGivenByBusctlReachesTheStoreAndTheKeyboard) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keys1", "Assign", "iss", "0", "A", "F7"},
         &code);
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  const nlohmann::json keys = StoredKeys();
  ASSERT_EQ(keys.size(), 1u) << keys.dump();
  EXPECT_EQ(keys[0]["type"], "function");
  // The window's key picture shows the change: the client reads the same
  // list back from the program.
  const std::string listed = Busctl(
      {"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keys1", "List", "i", "0"});
  EXPECT_NE(listed.find("\"A\" \"function\" \"F7\""), std::string::npos) << listed;

  Gdbus("org.kestrel.Keys1.Restore", {"0", "A"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) {
    return state.contains("key_map") && !state["key_map"].contains(kSlotOfA);
  })) << State()["key_map"].dump();
  EXPECT_TRUE(StoredKeys().empty());
}

TEST_F(BusJourney, WrongCallsGetNamedErrorsAndChangeNothing) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  Gdbus("org.kestrel.Keys1.Assign", {"0", "A", "F7"}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForState(AHoldsF7));
  // A rule and a default to keep: mail belongs to the first profile.
  Gdbus("org.kestrel.Profiles1.AddRule", {"1", "'mail'"}, &code);
  ASSERT_EQ(code, 0);
  Gdbus("org.kestrel.Profiles1.SetDefault", {"3"}, &code);
  ASSERT_EQ(code, 0);
  const std::string rulesBefore = RunCtl({"profile", "rules", "list", "--json"});
  ASSERT_NE(rulesBefore.find("\"mail\""), std::string::npos) << rulesBefore;
  const nlohmann::json keysBefore = StoredKeys();
  const nlohmann::json profilesBefore = StoredProfiles();
  const std::string lightBefore = RunCtl({"light", "show", "--json"});
  m_keyboard.ClearTrace();

  struct Case {
    std::string method;
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"org.kestrel.Keys1.Assign", {"0", "NoSuchKey", "F8"}, "org.kestrel.Kestrel.Error.NoSuchKey"},
      {"org.kestrel.Keys1.Assign", {"0", "A", "NoSuchFunction"}, "org.kestrel.Kestrel.Error.NoSuchFunction"},
      {"org.kestrel.Keys1.Assign", {"99", "A", "F8"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Keys1.Assign", {"0", "Fn", "F8"}, "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Keys1.AssignMacro", {"0", "A", "77"}, "org.kestrel.Kestrel.Error.NoSuchMacro"},
      {"org.kestrel.Keys1.AssignShortcut", {"0", "A", "99"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Keys1.AssignAction", {"0", "A", "'jump'", "'x'"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Keys1.AssignAction", {"0", "A", "'profile'", "'9'"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Keys1.AssignAction", {"0", "A", "'run'", "'a\\u0001b\\u001b[31m\\u202eevil'"},
       "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Keys1.AssignAction", {"0", "A", "'url'", "'javascript:alert(1)'"},
       "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Keys1.AssignAction", {"0", "A", "'type'", "'" + std::string(3000, 'x') + "'"},
       "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Macros1.Rename", {"77", "'x'"}, "org.kestrel.Kestrel.Error.NoSuchMacro"},
      {"org.kestrel.Macros1.SetPlayback", {"77", "1", "1", "0"}, "org.kestrel.Kestrel.Error.NoSuchMacro"},
      {"org.kestrel.Keys1.Restore", {"0"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Profiles1.Select", {"99"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Profiles1.Rename", {"1", "''"}, "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Profiles1.Delete", {"99"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Profiles1.Launch", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {"org.kestrel.Profiles1.Export", {"1", "'relative.xml'"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Profiles1.Import", {"'/dev/zero'"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Profiles1.AddRule", {"99", "'firefox'"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Profiles1.AddRule", {"0", "'firefox'"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Profiles1.AddRule", {"1", "'  '"}, "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Profiles1.AddRule", {"1", "'fire\\tfox'"}, "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Profiles1.AddRule", {"2", "'mail'"}, "org.kestrel.Kestrel.Error.Refused"},
      {"org.kestrel.Profiles1.RemoveRule", {"2", "'firefox'"}, "org.kestrel.Kestrel.Error.NoSuchRule"},
      {"org.kestrel.Profiles1.RemoveRule", {"99", "'mail'"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Profiles1.SetRuleEnabled", {"2", "'mail'", "false"}, "org.kestrel.Kestrel.Error.NoSuchRule"},
      {"org.kestrel.Profiles1.SetDefault", {"99"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Profiles1.SetDefault", {"int32 -1"}, "org.kestrel.Kestrel.Error.NoSuchProfile"},
      {"org.kestrel.Lighting1.SetMode", {"'Nothing'", "{}"}, "org.kestrel.Kestrel.Error.NoSuchMode"},
      {"org.kestrel.Lighting1.SetMode", {"'Static'", "{'speed': <2>}"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Lighting1.SetMode", {"'Breathing'", "{'speed': <2>, 'brightness': <99>}"},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Lighting1.SetMode", {"'Breathing'", "{'colour': <'green'>}"},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.kestrel.Lighting1.SetFrame", {"[1, 2, 3]"}, "org.kestrel.Kestrel.Error.NotClaimed"},
      {"org.kestrel.Lighting1.Release", {}, "org.kestrel.Kestrel.Error.NotClaimed"},
  };
  for (const Case& c : cases) {
    const std::string said = Gdbus(c.method, c.arguments, &code);
    EXPECT_NE(code, 0) << c.method << ": " << said;
    EXPECT_NE(said.find(c.error), std::string::npos) << c.method << ": " << said;
  }
  // busctl sends what it is given without asking the program first.
  const std::string wrongTypes = Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keys1",
                                         "Disable", "ss", "zero", "A"},
                                        &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(wrongTypes.find("takes (is)"), std::string::npos) << wrongTypes;
  const std::string ruleTypes = Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel",
                                        "org.kestrel.Profiles1", "SetRuleEnabled", "is", "1", "mail"},
                                       &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(ruleTypes.find("takes (isb)"), std::string::npos) << ruleTypes;
  EXPECT_EQ(RunCtl({"profile", "rules", "list", "--json"}), rulesBefore);
  EXPECT_EQ(StoredKeys(), keysBefore);
  EXPECT_EQ(StoredProfiles(), profilesBefore);
  EXPECT_EQ(RunCtl({"light", "show", "--json"}), lightBefore);
  EXPECT_TRUE(m_keyboard.Trace("output").empty());
}

// A rule given over the bus is the window's at once: the program in front
// gets its profile, and the "Activates for..." dialog open meanwhile shows
// the rule, so that the keys the user presses in it work on it.
TEST_F(BusJourney, ARuleGivenOverTheBusSwitchesForTheProgramInFrontAndShowsInTheOpenDialog) {
  // The second profile gives A F7; the first is current.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"profiles", "select", "2"}, {"keys", "set", "A", "F7"}, {"profiles", "select", "1"}}) {
    int code = -1;
    RunCtl(command, &code);
    ASSERT_TRUE(code == 0 || code == 3) << command.front() << " " << command.back() << ": " << code;
  }
  ManagedWindows desk({"alpha"});
  ASSERT_EQ(desk.Error(), "");
  ASSERT_TRUE(StartOnBus());
  ASSERT_TRUE(desk.Windows().BringToFront(desk[0]));
  const auto current = [this] {
    return Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Profiles1", "Current"});
  };
  ASSERT_TRUE(WaitUntil([&] { return current().find("i 1") != std::string::npos; }, kWaitMs)) << current();
  int code = -1;
  const std::string added = Gdbus("org.kestrel.Profiles1.AddRule", {"2", "'alpha'"}, &code);
  ASSERT_EQ(code, 0) << added;
  EXPECT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  EXPECT_TRUE(WaitUntil([&] { return current().find("i 2") != std::string::npos; }, kWaitMs)) << current();
  // Without the rule the profile chosen before comes back.
  Gdbus("org.kestrel.Profiles1.RemoveRule", {"2", "'alpha'"}, &code);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(WaitUntil([&] { return current().find("i 1") != std::string::npos; }, kWaitMs)) << current();
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return !AHoldsF7(state); })) << State()["key_map"].dump();

  // The second profile's "Activates for..." dialog, opened with no rule.
  ASSERT_TRUE(desk.Windows().BringToFront(m_window.id));
  ASSERT_TRUE(OpenActivationDialog(1));
  Gdbus("org.kestrel.Profiles1.AddRule", {"2", "'alpha'"}, &code);
  ASSERT_EQ(code, 0);
  // The dialog lists the new rule: from the field, the keyboard picks it
  // and switches it off.  A dialog that still showed no rule would have
  // nothing to pick and nothing to switch.
  Type(VirtualKey::Tab);
  SwitchFirstRuleOffFromTheField();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const nlohmann::json now = Rules();
        return now["rules"].size() == 1 && now["rules"][0]["program"] == "alpha" && now["rules"][0]["enabled"] == false;
      },
      kWaitMs))
      << Rules().dump();
  Type(VirtualKey::Escape);
  EXPECT_TRUE(WaitUntil([] { return ShownWindows("ActivationDlg").empty(); }, kWaitMs));
}

TEST_F(BusJourney, AProfileAddedAndChosenByGdbusIsTheWindowsAndTheStoresCurrentOne) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  const std::string added = Gdbus("org.kestrel.Profiles1.Add", {"'Game'"}, &code);
  ASSERT_EQ(code, 0) << added;
  EXPECT_NE(added.find("(4,)"), std::string::npos) << added;
  Gdbus("org.kestrel.Profiles1.Select", {"4"}, &code);
  ASSERT_EQ(code, 0);
  // The window marks the fourth row of its profile list at once.
  EXPECT_TRUE(WaitUntil([&] { return NearColour(Pixel(ProfileRow(3)), kSelectedRow, 24); }, kWaitMs));
  const nlohmann::json profiles = StoredProfiles();
  ASSERT_TRUE(profiles.is_array() && profiles.size() == 4) << profiles.dump();
  EXPECT_EQ(profiles[3]["name"], "Game");
  EXPECT_EQ(profiles[3]["current"], true) << profiles.dump();
  EXPECT_NE(Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Profiles1",
                    "Current"})
                .find("i 4"),
            std::string::npos);

  // kestrelctl asks the window to select one, as a click on the list does.
  const std::string selected = RunCtl({"profiles", "select", "2"}, &code);
  EXPECT_EQ(code, 0) << selected;
  EXPECT_NE(selected.find("the running Kestrel sends it"), std::string::npos) << selected;
  EXPECT_TRUE(WaitUntil([&] { return NearColour(Pixel(ProfileRow(1)), kSelectedRow, 24); }, kWaitMs));
  const std::string missing = RunCtl({"profiles", "select", "9"}, &code);
  EXPECT_EQ(code, 2) << missing;
}

// A caller on the bus names the file an export writes: it never replaces a
// file unless asked to, never writes through a link, and a replaced file is
// the export whole.
TEST_F(BusJourney, AnExportOverTheBusReplacesOnlyWhenAskedAndNeverThroughALink) {
  ASSERT_TRUE(StartOnBus());
  const std::string kept = Path("home/exports/kept.xml");
  const std::string precious = Path("home/exports/precious.txt");
  const std::string link = Path("home/exports/link.xml");
  ASSERT_TRUE(WriteTextFile(kept, "mine"));
  ASSERT_TRUE(WriteTextFile(precious, "precious"));
  ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
  int added = -1;
  const std::string macroAnswer = Gdbus("org.kestrel.Macros1.Add", {"'Exported'"}, &added);
  ASSERT_EQ(added, 0) << macroAnswer;
  const std::string macro = std::to_string(std::atoi(macroAnswer.c_str() + macroAnswer.find('(') + 1));
  struct Case {
    std::string method;
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {"org.kestrel.Profiles1.Export", {"1", "'" + kept + "'"}, "already exists"},
      {"org.kestrel.Profiles1.ExportFile", {"1", "'" + kept + "'", "false"}, "already exists"},
      {"org.kestrel.Macros1.Export", {macro, "'" + kept + "'"}, "already exists"},
      {"org.kestrel.Profiles1.Export", {"1", "'" + link + "'"}, "already exists"},
      {"org.kestrel.Profiles1.ExportFile", {"1", "'" + link + "'", "true"}, "symbolic link"},
      {"org.kestrel.Macros1.ExportFile", {macro, "'" + link + "'", "true"}, "symbolic link"},
  };
  for (const Case& c : cases) {
    int code = -1;
    const std::string said = Gdbus(c.method, c.arguments, &code);
    EXPECT_NE(code, 0) << c.method << ": " << said;
    EXPECT_NE(said.find("org.kestrel.Kestrel.Error.Refused"), std::string::npos) << said;
    EXPECT_NE(said.find(c.error), std::string::npos) << said;
  }
  EXPECT_EQ(ReadTextFile(kept).value_or(""), "mine");
  EXPECT_EQ(ReadTextFile(precious).value_or(""), "precious");
  int code = -1;
  const std::string replaced = Gdbus("org.kestrel.Profiles1.ExportFile", {"1", "'" + kept + "'", "true"}, &code);
  EXPECT_EQ(code, 0) << replaced;
  EXPECT_EQ(ReadTextFile(kept).value_or("").rfind("<?xml", 0), 0u);
  const std::string fresh = Path("home/exports/fresh.xml");
  const std::string made = Gdbus("org.kestrel.Profiles1.Export", {"1", "'" + fresh + "'"}, &code);
  EXPECT_EQ(code, 0) << made;
  EXPECT_EQ(ReadTextFile(fresh).value_or("").rfind("<?xml", 0), 0u);
}

TEST_F(BusJourney, AProfileExportedOverTheBusComesBackAsTheCurrentOne) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  Gdbus("org.kestrel.Keys1.Assign", {"1", "A", "F7"}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForState(AHoldsF7));
  const std::string file = Path("home/exports/game.xml");
  Gdbus("org.kestrel.Profiles1.Export", {"1", "'" + file + "'"}, &code);
  ASSERT_EQ(code, 0);
  Gdbus("org.kestrel.Keys1.Restore", {"1", "A"}, &code);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& state) { return !AHoldsF7(state); }));

  const std::string imported = Gdbus("org.kestrel.Profiles1.Import", {"'" + file + "'"}, &code);
  ASSERT_EQ(code, 0) << imported;
  EXPECT_NE(imported.find("(4,)"), std::string::npos) << imported;
  EXPECT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  const nlohmann::json profiles = StoredProfiles();
  ASSERT_TRUE(profiles.is_array() && profiles.size() == 4) << profiles.dump();
  EXPECT_EQ(profiles[3]["name"], "game");
  EXPECT_EQ(profiles[3]["current"], true);
}

TEST_F(BusJourney, ALightModeSetByBusctlReachesTheKeyboardWithItsSettings) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  const std::string said = Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1",
                                   "SetMode", "sa{sv}", "breathing", "2", "brightness", "i", "2", "colour", "s",
                                   "00FF00"},
                                  &code);
  ASSERT_EQ(code, 0) << said;
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) {
    return state.contains("light") && state["light"]["brightness"] == 2 &&
           state["light"]["colour"] == nlohmann::json::array({0, 255, 0});
  })) << State().dump();
  const auto shown = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
  EXPECT_EQ(shown.value("name", ""), "Breathing") << shown.dump();
  EXPECT_EQ(shown.value("color", ""), "00FF00") << shown.dump();
  EXPECT_NE(Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1", "Mode"})
                .find("i 2"),
            std::string::npos);
}

TEST_F(BusJourney, TheDocumentedSetModeWorksInTurkishAndRefusalsAreTurkishWithTheirRange) {
  // The user chose Turkish: the documented call with its English mode name
  // still works, and what is refused says why in Turkish.
  m_extraEnvironment["LANG"] = "tr_TR.UTF-8";
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  std::string said = Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1",
                             "SetMode", "sa{sv}", "Breathing", "2", "brightness", "i", "3", "colour", "s", "00FF00"},
                            &code);
  ASSERT_EQ(code, 0) << said;
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) {
    return state.contains("light") && state["light"]["brightness"] == 3;
  })) << State().dump();
  said = Gdbus("org.kestrel.Lighting1.SetMode", {"'Nefes'", "{'brightness': <9>}"}, &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(said.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << said;
  EXPECT_NE(said.find("0 ile 4 arasında"), std::string::npos) << said;

  said = Gdbus("org.kestrel.Macros1.Add", {"'m'"}, &code);
  ASSERT_EQ(code, 0) << said;
  const std::string id = said.substr(said.find_first_of("0123456789"), said.find_first_of(",)") - said.find_first_of("0123456789"));
  Gdbus("org.kestrel.Macros1.SetPlayback", {id, "3", "1", "0"}, &code);
  ASSERT_EQ(code, 0);
  for (const char* times : {"0", "100", "1000"}) {
    said = Gdbus("org.kestrel.Macros1.SetPlayback", {id, times, "1", "0"}, &code);
    EXPECT_NE(code, 0) << times;
    EXPECT_NE(said.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << times << ": " << said;
    EXPECT_NE(said.find("1 ile 99 arasında"), std::string::npos) << times << ": " << said;
  }
  const auto macro = nlohmann::json::parse(RunCtl({"macros", "show", id, "--json"}), nullptr, false);
  EXPECT_EQ(macro.value("play_times", 0), 3) << macro.dump();
}

TEST_F(BusJourney, ALightModeChosenInTheWindowIsTheBussMode) {
  ASSERT_TRUE(StartOnBus());
  Click(kLightTab);
  Click(ModeRow(1));
  ASSERT_TRUE(WaitForPixel(ModeRow(1), kSelectedRow));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1", "Mode"})
                   .find("i 2") != std::string::npos;
      },
      kWaitMs));
}

TEST_F(BusJourney, AnUnpluggedKeyboardIsAnnouncedToAClientThatListens) {
  ASSERT_TRUE(StartOnBus());
  EXPECT_NE(Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keyboard1",
                    "Connected"})
                .find("b true"),
            std::string::npos);
  const std::string log = Path("logs/monitor.out");
  ASSERT_TRUE(m_monitor.Start("/usr/bin/gdbus",
                              {"monitor", "--session", "--dest", "org.kestrel.Kestrel", "--object-path",
                               "/org/kestrel/Kestrel"},
                              ProgramEnvironment(), log));
  const auto monitorSaid = [&log] {
    std::ifstream file(log);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // The monitor names the program's unique name once it listens.
  ASSERT_TRUE(WaitUntil([&] { return monitorSaid().find("owned by") != std::string::npos; }, kWaitMs))
      << monitorSaid();
  // kestrelctl follows the same changes, one line each.
  KestrelProcess watch;
  const std::string watchLog = Path("logs/watch.out");
  ASSERT_TRUE(watch.Start(KESTRELCTL, {"watch"}, ProgramEnvironment(), watchLog));
  const auto watchSaid = [&watchLog] {
    std::ifstream file(watchLog);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // Its matches are in place once a change of the profile reaches it.
  int selections = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        Gdbus("org.kestrel.Profiles1.Select", {++selections % 2 == 1 ? "2" : "1"});
        return watchSaid().find("Profiles1 Current=") != std::string::npos;
      },
      kWaitMs))
      << watchSaid();
  Plug(false);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string said = monitorSaid();
        return said.find("PropertiesChanged ('org.kestrel.Keyboard1', {'Connected': <false>") != std::string::npos;
      },
      kDetectionMs + kWaitMs))
      << monitorSaid();
  EXPECT_TRUE(WaitUntil([&] { return watchSaid().find("Keyboard1 Connected=false") != std::string::npos; },
                        kWaitMs))
      << watchSaid();
  watch.Stop();
  EXPECT_NE(Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keyboard1",
                    "Connected"})
                .find("b false"),
            std::string::npos);
}

// With twelve macros on keys, a key set by kestrelctl while the window runs
// sends the key map alone: the window knows the keyboard holds the macros.
TEST_F(BusJourney, KestrelctlSendsAKeyChangeThroughTheWindowWithoutTheMacrosAgain) {
  const std::string macroFile = Path("home/tap.xml");
  WriteTapMacro(macroFile);
  for (int key = 1; key <= 12; ++key) {
    const auto imported = nlohmann::json::parse(RunCtl({"macros", "import", macroFile, "--json"}), nullptr, false);
    ASSERT_TRUE(imported.is_object() && imported.contains("id")) << imported.dump();
    int code = -1;
    RunCtl({"keys", "macro", "F" + std::to_string(key), std::to_string(imported["id"].get<int>())}, &code);
    ASSERT_EQ(code, 0);
  }
  ASSERT_TRUE(StartOnBus());
  // The window's first key write sends the macros: it cannot know what the
  // keyboard held before it started.
  m_keyboard.ClearTrace();
  int code = -1;
  const std::string first = RunCtl({"keys", "set", "CapsLock", "Esc"}, &code);
  ASSERT_EQ(code, 0) << first;
  ASSERT_TRUE(WaitUntil([&] { return CountOutput(m_keyboard.Trace("output"), kKeyMapCommand) > 0; }, kWaitMs));
  EXPECT_EQ(State()["macros"].size(), 12u) << State()["macros"].dump();

  m_keyboard.ClearTrace();
  const std::string second = RunCtl({"keys", "set", "A", "F7"}, &code);
  EXPECT_EQ(code, 0) << second;
  EXPECT_NE(second.find("stored; the running Kestrel sends it to the keyboard"), std::string::npos) << second;
  ASSERT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  const std::vector<TraceLine> sent = m_keyboard.Trace("output");
  EXPECT_EQ(CountOutput(sent, kMacroCommand), 0);
  EXPECT_GT(CountOutput(sent, kKeyMapCommand), 0);
  std::printf("a key set by kestrelctl with 12 macros assigned: %zu reports, %d of them macro reports\n", sent.size(),
              CountOutput(sent, kMacroCommand));
  EXPECT_EQ(StoredKeys().size(), 14u);
}

namespace {
// A client of the direct mode in Python with the desktop's D-Bus binding:
// it claims the keys, paints them red at 60 frames a second for `seconds`
// and then, still connected, sends nothing more.
constexpr const char* kDirectClient = R"(
import sys, time, dbus
bus = dbus.SessionBus()
light = dbus.Interface(bus.get_object('org.kestrel.Kestrel', '/org/kestrel/Kestrel'), 'org.kestrel.Lighting1')
keys = light.FrameKeys()
light.Claim()
red = dbus.ByteArray(bytes([255, 0, 0] * len(keys)))
start = time.monotonic()
frames = 0
while time.monotonic() - start < float(sys.argv[1]):
    light.SetFrame(red)
    frames += 1
    time.sleep(1 / 60)
print('sent', frames, 'frames', flush=True)
time.sleep(120)
)";

bool ShowsRed(const nlohmann::json& state) {
  if (!state.contains("last_frame")) return false;
  int red = 0;
  for (const auto& [slot, colour] : state["last_frame"].items()) {
    if (colour[0] == 255 && colour[1] == 0 && colour[2] == 0) ++red;
  }
  return red >= 80;
}

}  // namespace

// The stored light comes back by itself whether the client that painted
// the keys is killed or only falls silent.
TEST_F(BusJourney, TheStoredLightComesBackAfterTheDirectModesClientGoes) {
  struct Case {
    const char* name;
    const char* seconds;  // of painting
    bool kill;
  };
  const std::vector<Case> cases = {{"killed", "5", true}, {"silent", "0.2", false}};
  ASSERT_TRUE(StartOnBus());
  std::ofstream(Path("home/direct.py")) << kDirectClient;
  const auto claimed = [this] {
    return Busctl({"get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1",
                   "DirectClaimed"})
               .find("b true") != std::string::npos;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_keyboard.ClearState();
    KestrelProcess client;
    const std::string log = Path(std::string("logs/direct-") + c.name + ".out");
    ASSERT_TRUE(client.Start("/usr/bin/python3", {Path("home/direct.py"), c.seconds}, ProgramEnvironment(), log));
    ASSERT_TRUE(WaitUntil(claimed, kWaitMs));
    EXPECT_TRUE(WaitForState([](const nlohmann::json& state) {
      return state.value("streaming", false) && ShowsRed(state);
    })) << State().dump();
    const auto clientSaid = [&log] {
      std::ifstream file(log);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    ASSERT_TRUE(WaitUntil([&] { return clientSaid().find("frames") != std::string::npos; }, kWaitMs + 5000))
        << clientSaid();
    const int modeCommands = State().value("light_mode_commands", 0);
    std::string said = clientSaid();
    said.erase(said.find_last_not_of("\n") + 1);
    std::printf("%s client: %s; the keyboard got %d streamed frames\n", c.name, said.c_str(),
                State().value("frames_streamed", 0));
    if (c.kill) client.Stop();
    // The keyboard is given its stored mode again.
    EXPECT_TRUE(WaitForState([modeCommands](const nlohmann::json& state) {
      return state.value("light_mode_commands", 0) > modeCommands;
    }, kWaitMs)) << State().dump();
    EXPECT_FALSE(claimed());
    client.Stop();
  }
}

TEST_F(BusJourney, AMacroImportedOverTheBusPlaysOnAKeyAndGoesWhenDeleted) {
  ASSERT_TRUE(StartOnBus());
  const std::string file = Path("home/tap.xml");
  WriteTapMacro(file);
  const std::string pipe = Path("home/pipe.xml");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  int code = -1;
  // What the program will not read adds nothing.
  for (const std::string& refused : {pipe, std::string("home/tap.xml"), Path("home/missing.xml")}) {
    const std::string said = Gdbus("org.kestrel.Macros1.Import", {"'" + refused + "'"}, &code);
    EXPECT_NE(said.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << refused << ": " << said;
  }
  EXPECT_NE(Gdbus("org.kestrel.Macros1.List", {}).find("@a(is) []"), std::string::npos);

  const std::string imported = Gdbus("org.kestrel.Macros1.Import", {"'" + file + "'"}, &code);
  ASSERT_EQ(code, 0) << imported;
  const int id = std::atoi(imported.c_str() + imported.find('(') + 1);
  ASSERT_GT(id, 0) << imported;
  const std::string got = Gdbus("org.kestrel.Macros1.Get", {std::to_string(id)}, &code);
  EXPECT_NE(got.find("[(2, 65, 10, 'A'), (3, 65, 10, 'A')]"), std::string::npos) << got;

  Gdbus("org.kestrel.Keys1.AssignMacro", {"0", "F1", std::to_string(id)}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& state) {
    // Before the keyboard's first report its state has neither entry.
    return state.contains("macros") && state.contains("key_map") && state["macros"].size() == 1 &&
           state["key_map"].size() == 1;
  })) << State().dump();

  const std::string copy = Path("home/exports/copy.xml");
  Gdbus("org.kestrel.Macros1.Export", {std::to_string(id), "'" + copy + "'"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(copy));

  Gdbus("org.kestrel.Macros1.Delete", {std::to_string(id)}, &code);
  ASSERT_EQ(code, 0);
  // The key no longer plays it (the keyboard keeps the slot's bytes; no
  // key points at them).
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return state["key_map"].empty(); })) << State().dump();
  EXPECT_NE(Gdbus("org.kestrel.Macros1.Get", {std::to_string(id)}).find("org.kestrel.Kestrel.Error.NoSuchMacro"),
            std::string::npos);
  const auto keys = StoredKeys();
  for (const auto& key : keys) EXPECT_NE(key["type"], "macro") << keys.dump();
}

namespace {
// How many keys the keyboard shows in the colour `rgb` of its own colours.
int KeysLit(const nlohmann::json& state, const nlohmann::json& rgb) {
  int count = 0;
  if (!state.contains("key_colours")) return 0;
  for (const auto& [slot, colour] : state["key_colours"].items()) {
    if (colour.size() >= 3 && colour[0] == rgb[0] && colour[1] == rgb[1] && colour[2] == rgb[2]) ++count;
  }
  return count;
}

// The type of key `name`'s assignment in a `keys show --json` list.
std::string KeyType(const nlohmann::json& keys, const std::string& name) {
  if (!keys.is_array()) return {};
  for (const auto& key : keys) {
    if (key.value("key", "") == name) return key.value("type", "");
  }
  return {};
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

}  // namespace

TEST_F(BusJourney, KeyColoursGivenByBusctlAreStoredAndSentAndAWrongNameChangesNone) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  // A mode with colours of each key's own.
  Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1", "SetMode", "sa{sv}", "14",
          "0"},
         &code);
  ASSERT_EQ(code, 0);
  const std::string said = Busctl({"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Lighting1",
                                   "SetKeyColours", "a{s(yyy)}", "2", "A", "255", "0", "0", "Esc", "0", "0", "255"},
                                  &code);
  ASSERT_EQ(code, 0) << said;
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) {
    return KeysLit(state, {255, 0, 0}) == 1 && KeysLit(state, {0, 0, 255}) == 1;
  })) << State().dump();
  const auto shown = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
  ASSERT_TRUE(shown.is_object() && shown.contains("keys")) << shown.dump();
  EXPECT_EQ(shown["keys"].value("A", ""), "FF0000") << shown.dump();
  EXPECT_EQ(shown["keys"].value("Esc", ""), "0000FF") << shown.dump();
  EXPECT_FALSE(shown["keys"].contains("B")) << shown.dump();

  // One unknown name among good ones: nothing of the call is stored or sent.
  m_keyboard.ClearTrace();
  const std::string refused =
      Gdbus("org.kestrel.Lighting1.SetKeyColours", {"{'B': (byte 0, byte 255, byte 0), 'NoSuchKey': (byte 1, byte 2, byte 3)}"},
            &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(refused.find("org.kestrel.Kestrel.Error.NoSuchKey"), std::string::npos) << refused;
  const auto after = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
  EXPECT_EQ(after["keys"], shown["keys"]) << after.dump();
  EXPECT_TRUE(m_keyboard.Trace("output").empty());
  // The introspection data names the method with its argument's type.
  const std::string introspected = Busctl({"introspect", "org.kestrel.Kestrel", "/org/kestrel/Kestrel"});
  EXPECT_NE(introspected.find(".SetKeyColours"), std::string::npos) << introspected;
  EXPECT_NE(introspected.find("a{s(yyy)}"), std::string::npos) << introspected;
}

// While the window runs, kestrelctl's changes go to it over the bus: the
// delivery line names the running program, and the store holds the change.
TEST_F(BusJourney, KestrelctlChangesGoThroughTheRunningWindow) {
  const std::string macroFile = Path("home/tap.xml");
  WriteTapMacro(macroFile);
  ASSERT_TRUE(StartOnBus());
  const auto macros = [this] { return nlohmann::json::parse(RunCtl({"macros", "list", "--json"}), nullptr, false); };
  const auto light = [this] { return nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false); };
  struct Case {
    std::vector<std::string> command;
    std::function<bool()> stored;
  };
  const std::vector<Case> cases = {
      {{"profiles", "add", "Game"}, [&] { return StoredProfiles().size() == 4 && StoredProfiles()[3]["name"] == "Game"; }},
      {{"profiles", "rename", "4", "Work"}, [&] { return StoredProfiles()[3]["name"] == "Work"; }},
      {{"profiles", "delete", "4"}, [&] { return StoredProfiles().size() == 3; }},
      {{"macros", "import", macroFile}, [&] { return macros().size() == 1; }},
      {{"macros", "add", "Fast"}, [&] { return macros().size() == 2 && macros()[1]["name"] == "Fast"; }},
      {{"macros", "rename", "2", "Slow"}, [&] { return macros()[1]["name"] == "Slow"; }},
      {{"macros", "copy", "2"}, [&] { return macros().size() == 3; }},
      {{"macros", "set-playback", "1", "--times", "3"}, [&] { return macros()[0]["play_times"] == 3; }},
      {{"macros", "delete", "1"}, [&] { return macros().size() == 2; }},
      {{"keys", "shortcut", "B", "2"}, [&] { return KeyType(StoredKeys(), "B") == "shortcut"; }},
      {{"keys", "action", "C", "url", "https://example.org"},
       [&] { return KeyType(StoredKeys(), "C") == "web-address"; }},
      {{"light", "set", "14", "--brightness", "2"},
       [&] { return light().value("mode", 0) == 14 && light().value("brightness", -1) == 2; }},
      {{"light", "keys", "A=FF0000"},
       [&] { return light()["keys"].value("A", "") == "FF0000" && KeysLit(State(), {255, 0, 0}) == 1; }},
      {{"profile", "rules", "add", "2", "firefox"}, [&] { return Rules()["rules"].size() == 1; }},
      {{"profile", "rules", "off", "2", "firefox"}, [&] { return Rules()["rules"][0]["enabled"] == false; }},
      {{"profile", "rules", "on", "2", "firefox"}, [&] { return Rules()["rules"][0]["enabled"] == true; }},
      {{"profile", "rules", "default", "3"}, [&] { return Rules()["default"] == 3; }},
      {{"profile", "rules", "default", "none"}, [&] { return Rules()["default"].is_null(); }},
      {{"profile", "rules", "remove", "2", "firefox"}, [&] { return Rules()["rules"].empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.command));
    int code = -1;
    const std::string said = RunCtl(c.command, &code);
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("the running Kestrel"), std::string::npos) << said;
    EXPECT_TRUE(WaitUntil(c.stored, kWaitMs)) << said;
  }
  // A wrong one is refused by the window with the tool's exit code.
  int code = -1;
  const std::string missing = RunCtl({"profiles", "rename", "9", "X"}, &code);
  EXPECT_EQ(code, 2) << missing;
  const std::string empty = RunCtl({"profiles", "rename", "1", ""}, &code);
  EXPECT_EQ(code, 4) << empty;
}

// The window's worker answers whether the keyboard took what a kestrelctl
// change sent, so the tool exits 3 when it did not, as without a window.
TEST_F(BusJourney, KestrelctlSaysWhenTheKeyboardDidNotTakeWhatTheWindowSent) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  RunCtl({"light", "set", "14"}, &code);
  ASSERT_EQ(code, 0);
  const std::string keyboard = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::vector<std::vector<std::string>> commands = {
      {"reset"},
      {"apply"},
      {"keys", "set", "A", "F5"},
      {"profiles", "select", "2"},
      {"light", "set", "14", "--brightness", "2"},
      {"light", "keys", "A=FF0000"},
  };
  for (const bool failing : {true, false}) {
    m_keyboard.Set("keyboard=" + keyboard + "\nmodes=0\nfail_writes=" + (failing ? "all" : "none") + "\n");
    for (const auto& command : commands) {
      SCOPED_TRACE(Joined(command) + (failing ? " (writes failing)" : " (writes taken)"));
      const std::string said = RunCtl(command, &code);
      EXPECT_EQ(code, failing ? 3 : 0) << said;
      EXPECT_EQ(said.find("not sent") != std::string::npos, failing) << said;
      EXPECT_NE(said.find("the running Kestrel"), std::string::npos) << said;
    }
  }
  // What the keyboard did not take stayed stored, and reached it later.
  EXPECT_EQ(StoredProfiles()[1]["current"], true);
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return KeysLit(state, {255, 0, 0}) == 1; }))
      << State().dump();
}

// A keyboard that stops answering holds the window's worker in a write.
// kestrelctl does not wait for it: the window answers after its deadline
// that the write has not ended, and the tool says the change was not sent
// and exits 3.  The change stays stored and reaches the keyboard once it
// answers again.
TEST_F(BusJourney, KestrelctlEndsWithNotSentWhenTheKeyboardStopsAnswering) {
  ASSERT_TRUE(StartOnBus());
  ASSERT_TRUE(WaitUntilConnected(true));
  const std::string keyboard = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  m_keyboard.Set("keyboard=" + keyboard + "\nmodes=0\nhang=on\n");
  int code = -1;
  const std::string said = RunCtl({"keys", "set", "A", "F7"}, &code);
  Plug(true);
  EXPECT_EQ(code, 3) << said;
  EXPECT_NE(said.find("stored, not sent: the keyboard did not answer the running Kestrel in time"),
            std::string::npos)
      << said;
  EXPECT_EQ(KeyType(StoredKeys(), "A"), "function");
  EXPECT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
}

// Apply and Reset while the keyboard is away are refused with a named
// error and the text kestrelctl gives without a window; nothing of them
// waits to reach the keyboard when it comes back.
TEST_F(BusJourney, ApplyAndResetWhileTheKeyboardIsAwayAreRefusedWithNothingDone) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  Gdbus("org.kestrel.Keys1.Assign", {"0", "A", "F7"}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  const nlohmann::json keysBefore = StoredKeys();
  const std::string lightBefore = RunCtl({"light", "show", "--json"});
  Plug(false);
  ASSERT_TRUE(WaitUntilConnected(false));
  for (const std::string method : {"Apply", "Reset"}) {
    SCOPED_TRACE(method);
    const std::string said = Busctl(
        {"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keyboard1", method}, &code);
    EXPECT_NE(code, 0) << said;
    EXPECT_NE(said.find("the keyboard is not connected"), std::string::npos) << said;
    const std::string named = Gdbus("org.kestrel.Keyboard1." + method, {}, &code);
    EXPECT_NE(code, 0) << named;
    EXPECT_NE(named.find("org.kestrel.Kestrel.Error.NotConnected"), std::string::npos) << named;
    std::string lowered = method;
    lowered[0] = static_cast<char>(std::tolower(lowered[0]));
    const std::string tool = RunCtl({lowered}, &code);
    EXPECT_EQ(code, 3) << tool;
    EXPECT_NE(tool.find("kestrelctl: the keyboard is not connected"), std::string::npos) << tool;
  }
  EXPECT_EQ(StoredKeys(), keysBefore);
  EXPECT_EQ(RunCtl({"light", "show", "--json"}), lightBefore);
  // Back on the cable the keyboard gets no reset: A keeps F7, and a change
  // made now is the first thing the window sends after finding it.
  m_keyboard.ClearTrace();
  Plug(true);
  ASSERT_TRUE(WaitUntilConnected(true));
  Gdbus("org.kestrel.Keys1.Assign", {"0", "B", "F8"}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& state) { return state["key_map"].size() == 2; }))
      << State()["key_map"].dump();
  EXPECT_TRUE(AHoldsF7(State())) << State()["key_map"].dump();
  EXPECT_EQ(StoredKeys().size(), 2u);
}

// A program that paints the keys does not leave its last frame on the
// keyboard when the window quits: the stored light comes back first.
TEST_F(BusJourney, QuittingTheWindowGivesTheKeyboardItsStoredLightBack) {
  ASSERT_TRUE(StartOnBus());
  std::ofstream(Path("home/direct.py")) << kDirectClient;
  KestrelProcess client;
  ASSERT_TRUE(client.Start("/usr/bin/python3", {Path("home/direct.py"), "60"}, ProgramEnvironment(),
                           Path("logs/direct-quit.out")));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& state) {
    return state.value("streaming", false) && ShowsRed(state);
  })) << State().dump();
  const int modeCommands = State().value("light_mode_commands", 0);
  int code = -1;
  RunCtl({"quit"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(m_program.WaitForExit(kWaitMs).has_value());
  EXPECT_GT(State().value("light_mode_commands", 0), modeCommands) << State().dump();
  client.Stop();
}

// A macro longer than the keyboard takes (a store written by something
// else may hold one) is left out by the window's worker; kestrelctl says so
// and exits 3, as it does without a window.
TEST_F(BusJourney, KestrelctlSaysWhenTheWindowLeftOutAMacroTooLongForTheKeyboard) {
  ASSERT_TRUE(StartOnBus());
  int code = -1;
  RunCtl({"macros", "add", "Long"}, &code);
  ASSERT_EQ(code, 0);
  const auto macros = nlohmann::json::parse(RunCtl({"macros", "list", "--json"}), nullptr, false);
  ASSERT_TRUE(macros.is_array() && macros.size() == 1) << macros.dump();
  const int id = macros[0]["id"].get<int>();
  // Three hundred key events, more than the keyboard's one-byte count.
  const std::string script =
      "import glob, sqlite3, sys\n"
      "db = sqlite3.connect(glob.glob(sys.argv[1] + '/*/db/*.db')[0], timeout=10)\n"
      "db.executemany('INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) "
      "VALUES (?, ?, ?, ?, ?, ?)', [(int(sys.argv[2]), 2 + i % 2, i, 'K', 75, 10) for i in range(300)])\n"
      "db.commit()\n";
  const std::string written =
      Client({"/usr/bin/python3", "-c", script, Path("home/.local/share"), std::to_string(id)}, &code);
  ASSERT_EQ(code, 0) << written;
  const std::string said = RunCtl({"keys", "macro", "C", std::to_string(id)}, &code);
  EXPECT_EQ(code, 3) << said;
  EXPECT_NE(said.find("more events than the keyboard takes"), std::string::npos) << said;
  EXPECT_EQ(KeyType(StoredKeys(), "C"), "macro");
  EXPECT_TRUE(State().value("macros", nlohmann::json::array()).empty()) << State().dump();
}

namespace {
// The lines that say who sent a change: the tool itself or the running
// window.  They are the only ones allowed to differ between the two ways.
bool SaysWhoSent(const std::string& line) {
  static const std::set<std::string> lines = {
      "kestrelctl: stored and sent to the keyboard",
      "kestrelctl: sent to the keyboard",
      "kestrelctl: stored; the running Kestrel sends it to the keyboard",
      "kestrelctl: sent to the keyboard by the running Kestrel",
      "kestrelctl: the running Kestrel sends it to the keyboard",
      "kestrelctl: stored by the running Kestrel",
      "kestrelctl: the running Kestrel had nothing to send to the keyboard",
  };
  return lines.count(line) > 0;
}

// What a run said, without the lines that say who sent: the tool's lines
// and, for a --json run, the result object with those lines left out of
// its messages (the object is compared, not its layout).
std::string WithoutWhoSent(const std::string& output) {
  std::string kept;
  std::string object;
  std::size_t from = 0;
  while (from < output.size()) {
    std::size_t end = output.find('\n', from);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(from, end - from);
    if (!object.empty() || line == "{") {
      object += line + "\n";
    } else if (!SaysWhoSent(line)) {
      kept += line + "\n";
    }
    from = end + 1;
  }
  if (object.empty()) return kept;
  nlohmann::json result = nlohmann::json::parse(object, nullptr, false);
  if (result.is_object() && result.contains("messages") && result["messages"].is_array()) {
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& message : result["messages"]) {
      if (!message.is_string() || !SaysWhoSent("kestrelctl: " + message.get<std::string>())) messages.push_back(message);
    }
    result["messages"] = messages;
  }
  return kept + (result.is_discarded() ? object : result.dump(2));
}

}  // namespace

// A script gets the same lines and exit codes from kestrelctl whether the
// window runs or not: each command runs once on a fresh store with no
// window, then once more on a fresh store through the running window.
TEST_F(BusJourney, KestrelctlSaysTheSameWithAndWithoutTheWindow) {
  const std::string macroFile = Path("home/tap.xml");
  WriteTapMacro(macroFile);
  const std::string profileFile = Path("home/exports/Work.xml");
  const std::string jsonProfileFile = Path("home/exports/Chat.xml");
  const std::vector<std::vector<std::string>> commands = {
      {"light", "set", "3"},
      {"profiles", "add", "Game"},
      {"profiles", "rename", "4", "Work"},
      {"profiles", "select", "4"},
      {"profile", "rules", "add", "2", "firefox", "--json"},
      {"profile", "rules", "off", "2", "firefox", "--json"},
      {"profile", "rules", "default", "2", "--json"},
      {"profile", "rules", "remove", "3", "firefox", "--json"},
      {"profile", "rules", "add", "3", " ", "--json"},
      {"keys", "set", "A", "F7"},
      {"keys", "disable", "B"},
      {"keys", "restore", "B"},
      {"keys", "action", "C", "url", "https://example.org"},
      {"macros", "import", macroFile},
      {"macros", "add", "Fast"},
      {"macros", "rename", "2", "Slow"},
      {"macros", "copy", "2"},
      {"macros", "set-playback", "1", "--times", "3"},
      {"keys", "macro", "D", "1"},
      {"keys", "shortcut", "E", "2"},
      {"profile", "export", "4", profileFile},
      {"profile", "import", profileFile},
      {"macros", "export", "1", Path("home/exports/m.xml")},
      {"macros", "delete", "3"},
      {"profiles", "select", "1"},
      {"profiles", "delete", "5"},
      {"light", "show"},
      {"light", "scheme", "1"},
      {"light", "set", "14", "--brightness", "2"},
      {"light", "keys", "A=FF0000"},
      {"light", "scheme", "2"},
      {"light", "scheme", "7"},
      {"profiles", "rename", "9", "X"},
      {"profiles", "rename", "1", ""},
      {"keys", "set", "A", "NoSuchFunction"},
      {"keys", "macro", "A", "99"},
      {"apply"},
      // The same changes for a script that reads the result objects.
      {"light", "set", "3", "--json"},
      {"profiles", "add", "Play", "--json"},
      {"profiles", "rename", "2", "Chat", "--json"},
      {"profiles", "select", "2", "--json"},
      {"keys", "set", "F", "F9", "--json"},
      {"keys", "disable", "G", "--json"},
      {"keys", "restore", "G", "--json"},
      {"keys", "action", "H", "url", "https://example.org", "--json"},
      {"macros", "import", macroFile, "--json"},
      {"macros", "add", "Quick", "--json"},
      {"macros", "rename", "1", "Tap", "--json"},
      {"macros", "copy", "1", "--json"},
      {"macros", "set-playback", "1", "--times", "2", "--json"},
      {"keys", "macro", "I", "1", "--json"},
      {"keys", "shortcut", "J", "1", "--json"},
      {"profile", "export", "2", jsonProfileFile, "--json"},
      {"profile", "import", jsonProfileFile, "--json"},
      {"macros", "export", "1", Path("home/exports/m2.xml"), "--json"},
      {"macros", "delete", "2", "--json"},
      {"profiles", "select", "1", "--json"},
      {"light", "scheme", "1", "--json"},
      {"light", "set", "14", "--brightness", "3", "--json"},
      {"light", "keys", "A=00FF00", "--json"},
      {"profiles", "delete", "2", "--json"},
      {"profiles", "rename", "9", "X", "--json"},
      {"profiles", "rename", "1", "", "--json"},
      {"keys", "set", "A", "NoSuchFunction", "--json"},
      {"keys", "macro", "A", "99", "--json"},
      {"apply", "--json"},
  };
  struct Said {
    std::string raw;
    std::string output;
    int code = -1;
  };
  const auto runAll = [&] {
    std::vector<Said> all;
    for (const auto& command : commands) {
      Said said;
      said.raw = RunCtl(command, &said.code);
      said.output = WithoutWhoSent(said.raw);
      all.push_back(said);
    }
    return all;
  };
  const std::vector<Said> alone = runAll();
  // The same start for the second run: the first run's store goes.
  for (const char* folder : {"home/.config", "home/.local/share"}) {
    std::filesystem::remove_all(Path(folder));
    std::filesystem::create_directories(Path(folder));
  }
  std::filesystem::remove(profileFile);
  std::filesystem::remove(jsonProfileFile);
  ASSERT_TRUE(StartOnBus());
  const std::vector<Said> windowed = runAll();
  ASSERT_EQ(windowed.size(), alone.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(Joined(commands[i]));
    EXPECT_EQ(windowed[i].code, alone[i].code) << "alone:\n" << alone[i].raw << "windowed:\n" << windowed[i].raw;
    EXPECT_EQ(windowed[i].output, alone[i].output);
  }
  // A scheme goes through the window, and the keyboard shows it.
  int code = -1;
  const std::string scheme = RunCtl({"light", "scheme", "1"}, &code);
  EXPECT_EQ(code, 0) << scheme;
  EXPECT_NE(scheme.find("sent to the keyboard by the running Kestrel"), std::string::npos) << scheme;
  EXPECT_TRUE(WaitForState([](const nlohmann::json& state) { return state["light"].value("scheme", -1) == 1; }))
      << State().dump();
}

// Under openbox, kestrelctl changes the macro the window shows: the window
// shows the store's choice, a change of the count in the window keeps the
// delay choice kestrelctl made, and the keyboard plays what the store holds.
TEST_F(BusJourney, AMacroChangedByKestrelctlKeepsItsChoiceThroughTheNextEditInTheWindow) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  ASSERT_TRUE(StartOnBus());
  // A tap of Q with a fixed delay of 50 ms.
  const std::string file = Path("home/fixed.xml");
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro><macroinfo name=\"q\" times=\"1\" type=\"3\" "
         "delaytime=\"50\"/><macroitems>\r\n"
         "<item desc=\"Q\" type=\"2\" value=\"81\" delay_time=\"35\"/>\r\n"
         "<item desc=\"Q\" type=\"3\" value=\"81\" delay_time=\"300\"/>\r\n</macroitems></macro>\r\n";
  int code = -1;
  const std::string imported = RunCtl({"macros", "import", file}, &code);
  ASSERT_EQ(code, 0) << imported;
  RunCtl({"keys", "macro", "F1", "1"}, &code);
  ASSERT_EQ(code, 0);
  const auto played = [](const nlohmann::json& state, int times, const std::vector<int>& delays) {
    if (!state.contains("macros") || state["macros"].size() != 1) return false;
    const nlohmann::json& macro = state["macros"][0];
    std::vector<int> sent;
    for (const auto& event : macro["events"]) sent.push_back(event["delay"].get<int>());
    return macro.value("play_count", 0) == times && sent == delays;
  };
  // The fixed delay after the press, none after the last event.
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return played(s, 1, {50, 0}); })) << State().dump();

  Click(kMacrosTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({355, 160, 455, 180}) > 20; }, kWaitMs)) << "no macro page";
  RunCtl({"macros", "set-playback", "1", "--delay", "none", "--times", "2"}, &code);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return played(s, 2, {0, 0}); })) << State().dump();

  // The count typed in the window: "2" becomes "3", and nothing else the
  // page shows is stored with it.
  // The window takes no clicks while its worker sends kestrelctl's change:
  // like a user, the journey clicks again until the field's editor opens.
  std::vector<ShownWindow> editors;
  ASSERT_TRUE(WaitUntil(
      [&] {
        Click(kPlayTimesField);
        return WaitUntil([&] { return !(editors = ShownWindows("InPlaceEdit")).empty(); }, 1500);
      },
      kWaitMs))
      << "the field's editor did not open";
  Type(VirtualKey::End);
  Type(VirtualKey::Back);
  TypeText("3");
  Type(VirtualKey::Return);
  nlohmann::json macro;
  EXPECT_TRUE(WaitUntil(
      [&] {
        macro = nlohmann::json::parse(RunCtl({"macros", "show", "1", "--json"}), nullptr, false);
        return macro.is_object() && macro.value("play_times", 0) == 3;
      },
      kWaitMs))
      << macro.dump();
  EXPECT_EQ(macro.value("delay", ""), "none") << macro.dump();
  EXPECT_TRUE(WaitForState([&](const nlohmann::json& s) { return played(s, 3, {0, 0}); })) << State().dump();
  // The recorded delays were kept all along.
  ASSERT_TRUE(macro.contains("events") && macro["events"].size() == 2) << macro.dump();
  EXPECT_EQ(macro["events"][0]["delay_ms"], 35);
  EXPECT_EQ(macro["events"][1]["delay_ms"], 300);
}

// A function given in Turkish (by kestrelctl, before the program starts) is
// listed on the bus in English once the program runs in English.
TEST_F(BusJourney, AFunctionGivenInTurkishIsListedInTheLanguageInForce) {
  int code = -1;
  const std::string said = RunCtl({"--lang", "1055", "keys", "set", "A", "mute"}, &code);
  ASSERT_EQ(code, 0) << said;
  const nlohmann::json keys = StoredKeys();
  ASSERT_EQ(keys.size(), 1u) << keys.dump();
  ASSERT_TRUE(StartOnBus());
  const std::string listed = Busctl(
      {"call", "org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Keys1", "List", "i", "0"});
  EXPECT_NE(listed.find("\"A\" \"function\" \"Mute\""), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Sessiz"), std::string::npos) << listed;
}

// kestrelctl's word on the lighting-program server is what the running
// window's server does: a port another program holds is said as such, not
// as "on".
TEST_F(BusJourney, KestrelctlSaysTheLightingProgramServerDoesNotListenWhenItsPortIsTaken) {
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 1023);
  // Close-on-exec: the programs the journey starts must not hold it too.
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  int code = -1;
  RunCtl({"sdk", "on", "--port", std::to_string(port)}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(StartProgram());

  const std::string said = RunCtl({"sdk", "status"});
  EXPECT_EQ(said.find("on, port"), std::string::npos) << said;
  EXPECT_NE(said.find("does not listen on port " + std::to_string(port)), std::string::npos) << said;
  const auto json = nlohmann::json::parse(RunCtl({"sdk", "status", "--json"}), nullptr, false);
  EXPECT_EQ(json.value("listening", true), false) << json.dump();

  // Once the port is free and the server asked to start again, it serves.
  ::close(holder);
  RunCtl({"sdk", "off"}, &code);
  RunCtl({"sdk", "on"}, &code);
  ASSERT_TRUE(WaitUntil([&] { return ListeningOnLoopback(port); }, kWaitMs));
  std::string status;
  EXPECT_TRUE(WaitUntil(
      [&] {
        status = RunCtl({"sdk", "status"});
        return status.find("on, port " + std::to_string(port)) != std::string::npos;
      },
      kWaitMs))
      << status << Client({"/usr/bin/busctl", "--user", "get-property", "org.kestrel.Kestrel", "/org/kestrel/Kestrel",
                           "org.kestrel.Lighting1", "LightingProgramsPort"});
}

// The same key changes, profile choices and exports through every door: a
// bus client and kestrelctl while the window runs, and kestrelctl alone
// once it has ended.  Each door must take or refuse each request alike and
// leave the same rows (and the same file behind a link).
TEST_F(BusJourney, KeysProfilesAndExportsGoTheSameWayThroughEveryDoor) {
  ASSERT_TRUE(StartOnBus());
  const std::string precious = Path("home/exports/precious.txt");
  const std::string link = Path("home/exports/link.xml");
  std::filesystem::create_directories(Path("home/exports"));
  ASSERT_TRUE(WriteTextFile(precious, "precious"));
  ASSERT_EQ(::symlink(precious.c_str(), link.c_str()), 0);
  struct Request {
    const char* what;
    std::string method;
    std::vector<std::string> bus;
    std::vector<std::string> ctl;
  };
  const std::vector<Request> requests = {
      {"a key's function", "org.kestrel.Keys1.Assign", {"0", "'B'", "'F7'"}, {"keys", "set", "B", "F7"}},
      {"a profile action by a hexadecimal number", "org.kestrel.Keys1.AssignAction",
       {"0", "'C'", "'profile'", "'0x2'"}, {"keys", "action", "C", "profile", "0x2"}},
      {"a profile action by its number", "org.kestrel.Keys1.AssignAction", {"0", "'D'", "'profile'", "'2'"},
       {"keys", "action", "D", "profile", "2"}},
      {"a key that is not there", "org.kestrel.Keys1.Disable", {"0", "'Nothing'"}, {"keys", "disable", "Nothing"}},
      {"a profile's choice", "org.kestrel.Profiles1.Select", {"2"}, {"profiles", "select", "2"}},
      {"a missing profile's choice", "org.kestrel.Profiles1.Select", {"9"}, {"profiles", "select", "9"}},
      {"an export onto a link", "org.kestrel.Profiles1.ExportFile", {"1", "'" + link + "'", "true"},
       {"profile", "export", "1", link}},
  };
  // What the store holds after a request: the current profile, the first
  // profile's keys, and the file behind the link.
  const auto stored = [&] {
    std::string rows = "current " + std::to_string(StoredCurrentProfile());
    const auto keys = nlohmann::json::parse(RunCtl({"keys", "show", "1", "--json"}), nullptr, false);
    if (keys.is_object() && keys.contains("keys")) {
      for (const auto& key : keys["keys"]) {
        rows += "; " + key.value("key", std::string()) + " " + key.value("type", std::string()) + " " +
                key.value("description", std::string());
      }
    }
    return rows + "; link to " + ReadTextFile(precious).value_or("?");
  };
  // The first profile current again, then its keys as they were.
  const auto reset = [&] {
    RunCtl({"profiles", "select", "1"});
    for (const char* key : {"B", "C", "D"}) RunCtl({"keys", "restore", key});
  };
  struct Seen {
    bool taken = false;
    int code = -1;  // kestrelctl's exit code
    std::string rows;
  };
  const auto run = [&](const std::string& door) {
    std::vector<Seen> seen;
    for (const Request& request : requests) {
      Seen one;
      if (door == "bus") {
        Gdbus(request.method, request.bus, &one.code);
        one.taken = one.code == 0;
        one.code = -1;
      } else {
        RunCtl(request.ctl, &one.code);
        one.taken = one.code == 0;
      }
      one.rows = stored();
      seen.push_back(one);
    }
    reset();
    return seen;
  };
  const std::vector<Seen> bus = run("bus");
  const std::vector<Seen> withWindow = run("kestrelctl");
  int code = -1;
  RunCtl({"quit"}, &code);
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(m_program.WaitForExit(kWaitMs).has_value());
  const std::vector<Seen> alone = run("kestrelctl");
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(requests[i].what);
    EXPECT_EQ(withWindow[i].taken, bus[i].taken) << withWindow[i].rows;
    EXPECT_EQ(alone[i].taken, bus[i].taken) << alone[i].rows;
    EXPECT_EQ(alone[i].code, withWindow[i].code);
    EXPECT_EQ(withWindow[i].rows, bus[i].rows);
    EXPECT_EQ(alone[i].rows, bus[i].rows);
  }
  // What the table stands on: a hexadecimal profile number names none, a
  // profile by its number does, and no door writes through the link.
  EXPECT_FALSE(bus[1].taken);
  EXPECT_TRUE(bus[2].taken);
  EXPECT_TRUE(bus[4].taken);
  EXPECT_FALSE(bus[6].taken);
  EXPECT_EQ(ReadTextFile(precious).value_or(""), "precious");
}

// A profile file stuffed with 10,000 macros is refused with its count
// before anything is stored, and while the window reads it the bus goes on
// answering: a Profiles1.List sent right after the import is answered
// within 0.2 s (its deadline).  Both times are printed.
TEST_F(BusJourney, AFileStuffedWithMacrosIsRefusedWhileTheBusGoesOnAnswering) {
  ASSERT_TRUE(StartOnBus());
  const std::string file = Path("home/exports/stuffed.xml");
  std::filesystem::create_directories(Path("home/exports"));
  {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"s\"/>\r\n<keyitems>\r\n"
           "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" macro_value=\"1\"/>\r\n</keyitems>\r\n";
    for (int macro = 1; macro <= 10000; ++macro) {
      out << "<macroinfo name=\"m" << macro << "\" macro_id=\"" << macro
          << "\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n"
             "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>\r\n"
             "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"10\"/>\r\n</macroitems>\r\n</macroinfo>\r\n";
    }
    out << "</profile>\r\n";
  }
  const nlohmann::json before = StoredProfiles();
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(m_busAddress.c_str(), &error);
  ASSERT_NE(connection, nullptr) << (error.message ? error.message : "");
  ASSERT_TRUE(dbus_bus_register(connection, &error));
  const auto call = [](const char* interface, const char* member) {
    return dbus_message_new_method_call("org.kestrel.Kestrel", "/org/kestrel/Kestrel", interface, member);
  };
  DBusMessage* import = call("org.kestrel.Profiles1", "Import");
  const char* path = file.c_str();
  dbus_message_append_args(import, DBUS_TYPE_STRING, &path, DBUS_TYPE_INVALID);
  DBusPendingCall* pending = nullptr;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(dbus_connection_send_with_reply(connection, import, &pending, 60000));
  dbus_message_unref(import);
  dbus_connection_flush(connection);
  DBusMessage* list = call("org.kestrel.Profiles1", "List");
  const auto asked = std::chrono::steady_clock::now();
  DBusMessage* listed = dbus_connection_send_with_reply_and_block(connection, list, 200, &error);
  const auto listMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
  dbus_message_unref(list);
  EXPECT_NE(listed, nullptr) << "Profiles1.List was not answered within 0.2 s: "
                             << (error.message ? error.message : "");
  if (listed) dbus_message_unref(listed);
  dbus_error_free(&error);
  dbus_pending_call_block(pending);
  DBusMessage* answer = dbus_pending_call_steal_reply(pending);
  const auto importMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  dbus_pending_call_unref(pending);
  ASSERT_NE(answer, nullptr);
  std::printf("[ figure ] Profiles1.List answered in %.1f ms while a 10,000-macro import was read; the import was "
              "answered in %.1f ms\n",
              listMs, importMs);
  EXPECT_EQ(dbus_message_get_type(answer), DBUS_MESSAGE_TYPE_ERROR);
  EXPECT_STREQ(dbus_message_get_error_name(answer), "org.kestrel.Kestrel.Error.LimitReached");
  const char* text = "";
  dbus_message_get_args(answer, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  EXPECT_NE(std::string(text).find("10000"), std::string::npos) << text;
  dbus_message_unref(answer);
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  // Nothing of the file was stored.
  EXPECT_EQ(StoredProfiles(), before);
  EXPECT_EQ(RunCtl({"macros", "list"}), "");
}
