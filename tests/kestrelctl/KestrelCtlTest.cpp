// kestrelctl as users run it: a child process on a temporary home, talking
// to the virtual keyboard, whose decoded state shows what arrived.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "CtlRunner.h"
#include "VirtualKeyboardControl.h"
#include "app/Language.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "store/MacroFile.h"
#include "store/SettingsStore.h"
#include "support/XmlDocument.h"
#include "tests/common/TempFolder.h"

namespace {

using nlohmann::json;

std::string Text(int language, int id) {
  return platform::ToUtf8(
      ReadLanguageString(platform::FromUtf8(KESTREL_RUNTIME_DIR "/language/"), language, kLanguageSection, id));
}

class KestrelCtlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    Connect(true);
    const std::wstring folder = platform::FromUtf8(KESTREL_RUNTIME_DIR);
    const Configuration configuration = ReadConfiguration(folder);
    DeviceFeatures features;
    LoadDeviceDescription(folder, 101, configuration.keyboards, features, m_layout);
    ASSERT_FALSE(m_layout.Keys().empty());
  }

  // Each test gets a factory-fresh keyboard of its own name.
  void Connect(bool connected, const std::string& extra = "") {
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=" + (connected ? "0" : "") + "\n" + extra);
  }

  CtlResult Ok(const std::vector<std::string>& args) {
    CtlResult result = m_runner.Run(args);
    EXPECT_EQ(result.code, 0) << args.front() << ": " << result.err;
    return result;
  }
  json Json(const std::vector<std::string>& args) {
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    const CtlResult result = Ok(withJson);
    return json::parse(result.out);
  }
  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  std::string Slot(int code) const { return std::to_string(m_layout.KeySlot(static_cast<uint32_t>(code))); }
  std::string LightSlot(int code) const { return std::to_string(m_layout.LightSlot(static_cast<uint32_t>(code))); }

  // A macro exchange file pressing and releasing K then E, made with the
  // program's own writer in a store of its own.
  std::string MacroFile(const std::string& name) {
    m_files.push_back(std::make_unique<TempFolder>("kestrelctl-macro"));
    EXPECT_TRUE(m_files.back()->IsValid());
    const std::filesystem::path folder = m_files.back()->Root();
    std::filesystem::create_directories(folder / "db");
    SettingsStore store;
    EXPECT_TRUE(store.Open(folder.wstring() + L"/", L"Source"));
    const int id = store.DbAddMacro(L"source");
    std::vector<MacroEvent> events;
    for (int vk : {'K', 'E'}) {
      for (int type : {2, 3}) {
        MacroEvent e;
        e.macro_id = id;
        e.type = type;
        e.record_index = static_cast<int>(events.size());
        e.value = vk;
        e.delay_time = 40;
        events.push_back(e);
      }
    }
    EXPECT_TRUE(store.DbAddMacroEvents(events));
    const std::string path = (folder / (name + ".xml")).string();
    EXPECT_EQ(ExportMacro(store, platform::FromUtf8(path), id), ExportResult::Saved);
    store.Close();
    return path;
  }

  VirtualKeyboardControl m_control;
  CtlRunner m_runner;
  KeyboardLayout m_layout;
  // The test's folders, removed with the fixture.
  std::vector<std::unique_ptr<TempFolder>> m_files;
};

constexpr int kA = 0x04, kB = 0x05, kC = 0x06, kF5 = 0x3E;

TEST_F(KestrelCtlTest, FreshStoreGetsTheThreeDefaultProfilesInTheLanguage) {
  const json profiles = Json({"profiles", "list"});
  ASSERT_EQ(profiles.size(), 3u);
  const std::string word = Text(1033, 65);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(profiles[i]["name"], word + " " + std::to_string(i + 1));
    EXPECT_EQ(profiles[i]["current"], i == 0);
  }
  // A generated name follows the three, and the next run sees it.
  EXPECT_NE(Ok({"profiles", "add"}).out.find(word + " 4"), std::string::npos);
  EXPECT_EQ(Json({"profiles", "list"}).size(), 4u);
}

TEST_F(KestrelCtlTest, AssignDisableAndRestoreChangeTheKeyboardsKeyMap) {
  const CtlResult set = Ok({"keys", "set", "A", "F5"});
  EXPECT_NE(set.err.find("sent to the keyboard"), std::string::npos) << set.err;
  EXPECT_EQ(State()["key_map"][Slot(kA)], json::array({kF5, 0x20}));

  Ok({"keys", "disable", "0x05"});
  Ok({"keys", "set", "Space", "mute"});
  Ok({"keys", "set", "capslock", "0xE5"});  // the right Shift, by code
  json map = State()["key_map"];
  EXPECT_EQ(map[Slot(kA)], json::array({kF5, 0x20}));
  EXPECT_EQ(map[Slot(kB)], json::array({0, 0x20}));
  EXPECT_EQ(map[Slot(0x2C)], json::array({127, 0x20}));
  EXPECT_EQ(map[Slot(0x39)], json::array({229, 0x20}));

  Ok({"keys", "restore", "a"});
  map = State()["key_map"];
  EXPECT_FALSE(map.contains(Slot(kA))) << map.dump();
  EXPECT_EQ(map[Slot(kB)], json::array({0, 0x20}));

  const json shown = Json({"keys", "show"});
  ASSERT_EQ(shown["keys"].size(), 3u);
  std::set<std::string> types;
  for (const auto& key : shown["keys"]) types.insert(key["type"].get<std::string>());
  EXPECT_EQ(types, (std::set<std::string>{"disabled", "function"}));
}

TEST_F(KestrelCtlTest, ImportedMacroOnAKeyArrivesInTheMacroSlot) {
  const CtlResult imported = Ok({"macros", "import", MacroFile("ke")});
  const std::string id = imported.out.substr(0, imported.out.find('\t'));
  Ok({"macros", "set-playback", id, "--times", "99", "--delay", "recorded"});
  Ok({"keys", "macro", "C", id});

  const json state = State();
  EXPECT_EQ(state["key_map"][Slot(kC)], json::array({0, 0x40}));
  ASSERT_EQ(state["macros"].size(), 1u);
  const json& macro = state["macros"][0];
  EXPECT_EQ(macro["play_count"], 99);
  ASSERT_EQ(macro["events"].size(), 4u);
  const int usages[] = {0x0E, 0x0E, 0x08, 0x08};  // K, E
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(macro["events"][i]["usage"], usages[i]);
    EXPECT_EQ(macro["events"][i]["down"], i % 2 == 0);
  }
  const json shown = Json({"macros", "show", id});
  EXPECT_EQ(shown["events"].size(), 4u);
  EXPECT_EQ(shown["play_times"], 99);
}

TEST_F(KestrelCtlTest, LightModeThenParametersArrive) {
  Ok({"light", "set", "5", "--brightness", "2", "--speed", "1", "--color", "102030"});
  json state = State();
  EXPECT_EQ(state["light_mode_commands"], 1);
  EXPECT_EQ(state["light_parameter_commands"], 1);
  EXPECT_EQ(state["light"]["mode"], 5);
  EXPECT_EQ(state["light"]["brightness"], 2);
  EXPECT_EQ(state["light"]["speed"], 1);
  EXPECT_EQ(state["light"]["colour"], json::array({0x10, 0x20, 0x30}));

  const json modes = Json({"light", "modes"});
  int current = 0;
  for (const auto& mode : modes) current += mode["current"] ? mode["mode"].get<int>() : 0;
  EXPECT_EQ(current, 5);

  // Parameters the mode does not have, or out of range, change nothing.
  for (const auto& args : std::vector<std::vector<std::string>>{{"light", "set", "1", "--speed", "2"},
                                                                {"light", "set", "5", "--brightness", "99"},
                                                                {"light", "set", "3", "--color", "12"}}) {
    EXPECT_EQ(m_runner.Run(args).code, 1) << args[2] << " " << args[3];
  }
  EXPECT_EQ(Json({"light", "modes"})[4]["current"], true);

  // Per-key colours only in a mode that has them.
  EXPECT_EQ(m_runner.Run({"light", "keys", "A=FF0000"}).code, 4);
  Ok({"light", "set", "Custom"});
  Ok({"light", "keys", "A=FF0000", "B=00ff00"});
  state = State();
  EXPECT_EQ(state["key_colours"][LightSlot(kA)], json::array({0xFF, 0, 0, 0xFF}));
  EXPECT_EQ(state["key_colours"][LightSlot(kB)], json::array({0, 0xFF, 0, 0xFF}));
}

// Over the wireless link the keyboard cannot take the light the computer
// makes (music, music rhythm, screen colours): those modes are refused
// with the window's words and the status of a keyboard that cannot do
// what was asked; the keyboard keeps its mode.  Its own effects still go.
TEST_F(KestrelCtlTest, WirelessRefusesTheComputerLitModesWithTheReason) {
  m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "\nmodes=1\n");
  const struct {
    const char* mode;
    int code;
  } cases[] = {{"15", 3}, {"16", 3}, {"Screen colours", 3}, {"5", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const int commands = State().value("light_mode_commands", 0);
    const CtlResult result = m_runner.Run({"light", "set", c.mode});
    EXPECT_EQ(result.code, c.code) << result.out << result.err;
    const bool refused = c.code != 0;
    EXPECT_EQ((result.out + result.err).find("needs the cable") != std::string::npos, refused)
        << result.out << result.err;
    EXPECT_EQ(State().value("light_mode_commands", 0), commands + (refused ? 0 : 1));
  }
}

// This keyboard's light command has no preset number: a preset arrives as
// the mode's colour, the first preset as the multicolour effect.
TEST_F(KestrelCtlTest, PresetsArriveAsTheModesColour) {
  const struct {
    const char* preset;
    bool colourful;
    json colour;  // red, green, blue when not colourful
  } cases[] = {{"3", false, json::array({0, 0, 255})},
               {"4", false, json::array({255, 255, 0})},
               {"0", true, json()},
               {"1", false, json::array({255, 0, 0})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    m_control.ClearState();
    const CtlResult set = Ok({"light", "set", "Static", "--preset", c.preset});
    EXPECT_NE(set.err.find("stored and sent"), std::string::npos) << set.err;
    const json light = State()["light"];
    EXPECT_EQ(light["parameters_received"], true) << light.dump();
    EXPECT_EQ(light["colourful"], c.colourful) << light.dump();
    if (!c.colourful) {
      EXPECT_EQ(light["colour"], c.colour) << light.dump();
    }
    EXPECT_EQ(Json({"light", "show"})["preset"], std::stoi(c.preset));
  }
}

// Rain and Raindrops run up or down; other modes refuse those words, and
// these two refuse left and right.
TEST_F(KestrelCtlTest, UpDownModesTakeUpAndDown) {
  const struct {
    const char* mode;
    const char* direction;
    int sent;
  } cases[] = {{"Rain", "up", 2}, {"Rain", "down", 3}, {"Raindrops", "up", 2}, {"Wave", "right", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.direction);
    m_control.ClearState();
    Ok({"light", "set", c.mode, "--direction", c.direction});
    EXPECT_EQ(State()["light"]["direction"], c.sent) << State().dump();
    EXPECT_EQ(Json({"light", "show"})["direction"], c.direction);
  }
  const json modes = Json({"light", "modes"});
  for (const auto& mode : modes) {
    if (mode["mode"] == 4) {
      EXPECT_NE(std::find(mode["parameters"].begin(), mode["parameters"].end(), "direction"), mode["parameters"].end());
    }
  }
  for (const auto& args : std::vector<std::vector<std::string>>{{"light", "set", "Rain", "--direction", "left"},
                                                                {"light", "set", "Wave", "--direction", "up"},
                                                                {"light", "set", "Static", "--direction", "down"}}) {
    const CtlResult refused = m_runner.Run(args);
    EXPECT_EQ(refused.code, 1) << args[2] << " " << args[4] << ": " << refused.err;
  }
  EXPECT_EQ(Json({"light", "show"})["direction"], "right") << "a refused direction changed the stored one";
}

TEST_F(KestrelCtlTest, LimitsAndBlockedNamesAreRefusedWithTheLanguagesMessage) {
  Connect(false);  // nothing to send: the rules alone
  const char* keys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
  for (const char* key : keys) Ok({"keys", "set", key, "F1"});
  CtlResult refused = m_runner.Run({"keys", "set", "M", "F1"});
  EXPECT_EQ(refused.code, 4);
  EXPECT_NE(refused.err.find(Text(1033, 367)), std::string::npos) << refused.err;
  EXPECT_EQ(Json({"keys", "show"})["keys"].size(), 12u);

  refused = m_runner.Run({"--lang", "1055", "keys", "set", "Fn", "A"});
  EXPECT_EQ(refused.code, 4);
  // The sentence alone: the message box's title in front would say it twice.
  EXPECT_NE(refused.err.find("kestrelctl: " + Text(1055, 365)), std::string::npos) << refused.err;

  const std::string blocked = platform::ToUtf8(DefaultBlockedWords().front());
  refused = m_runner.Run({"profiles", "add", "My " + blocked + " keys"});
  EXPECT_EQ(refused.code, 4);
  EXPECT_NE(refused.err.find(Text(1033, 330)), std::string::npos) << refused.err;
  EXPECT_EQ(m_runner.Run({"profiles", "rename", "1", ""}).code, 4);
  EXPECT_EQ(m_runner.Run({"macros", "add", blocked}).code, 4);

  const std::string empty = Ok({"macros", "add"}).out;
  refused = m_runner.Run({"keys", "macro", "N", empty.substr(0, empty.find('\t'))});
  EXPECT_EQ(refused.code, 4);
  EXPECT_NE(refused.err.find(Text(1033, 293)), std::string::npos) << refused.err;
  EXPECT_EQ(Json({"profiles", "list"}).size(), 3u);
}

TEST_F(KestrelCtlTest, AbsentKeyboardStoresChangesThatApplySendsLater) {
  Connect(false);
  const CtlResult stored = Ok({"keys", "set", "A", "B"});
  EXPECT_NE(stored.err.find("stored, not sent"), std::string::npos) << stored.err;
  EXPECT_NE(stored.err.find("kestrelctl apply"), std::string::npos) << stored.err;
  EXPECT_EQ(m_runner.Run({"apply"}).code, 3);
  EXPECT_EQ(m_runner.Run({"reset"}).code, 3);
  const json devices = Json({"devices"});
  EXPECT_EQ(devices["keyboards"][0]["status"], "absent");

  Connect(true);
  const CtlResult applied = Ok({"apply"});
  EXPECT_NE(applied.err.find("sent to the keyboard"), std::string::npos) << applied.err;
  EXPECT_EQ(applied.err.find("stored"), std::string::npos) << "apply stores nothing: " << applied.err;
  const json state = State();
  EXPECT_EQ(state["key_map"][Slot(kA)], json::array({kB, 0x20}));
  EXPECT_EQ(state["light_mode_commands"], 1);
  EXPECT_EQ(state["light_parameter_commands"], 1);
  EXPECT_EQ(Json({"devices"})["keyboards"][0]["modes"][0]["connected"], true);
}

TEST_F(KestrelCtlTest, KeyboardThatCannotBeOpenedSaysHowToFixIt) {
  Connect(true, "deny_open=all");
  const CtlResult devices = Ok({"devices"});
  EXPECT_NE(devices.out.find("present but not accessible"), std::string::npos) << devices.out;
  EXPECT_NE(devices.err.find("make install-udev"), std::string::npos) << devices.err;
  const CtlResult apply = m_runner.Run({"apply"});
  EXPECT_EQ(apply.code, 3);
  EXPECT_NE(apply.err.find("Access to the keyboard"), std::string::npos) << apply.err;
}

TEST_F(KestrelCtlTest, BadUsageAndMissingThingsHaveTheirExitCodes) {
  Connect(false);
  Ok({"macros", "add"});
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"frobnicate"}, 1},
      {{}, 1},
      {{"keys", "set", "A"}, 1},
      {{"keys", "show", "--times", "3"}, 1},
      {{"macros", "set-playback", "1", "--delay", "sometimes"}, 1},
      {{"--lang", "9999", "profiles", "list"}, 1},
      {{"profiles", "select", "99"}, 2},
      {{"keys", "set", "NoSuchKey", "A"}, 2},
      {{"keys", "set", "A", "nofunction"}, 2},
      {{"keys", "macro", "A", "42"}, 2},
      {{"macros", "show", "42"}, 2},
      {{"light", "set", "99"}, 2},
      {{"profile", "import", "/nonexistent/file.xml"}, 2},
      {{"profiles", "delete", "2"}, 0},
      {{"keys", "--help"}, 0},
      {{"light", "set", "--help"}, 0},
  };
  for (const auto& [args, code] : cases) {
    const CtlResult result = m_runner.Run(args);
    std::string line;
    for (const auto& arg : args) line += arg + " ";
    EXPECT_EQ(result.code, code) << line << "\n" << result.err;
    if (code != 0) {
      EXPECT_FALSE(result.err.empty()) << line;
    }
  }
}

TEST_F(KestrelCtlTest, ProfileExchangeFileRoundTrip) {
  Connect(false);
  Ok({"keys", "set", "A", "F5"});
  const std::string file = (std::filesystem::path(platform::ToUtf8(m_runner.UserDataFolder())) / "p.xml").string();
  Ok({"profile", "export", "1", file});
  const CtlResult imported = Ok({"profile", "import", file});
  const std::string id = imported.out.substr(0, imported.out.find('\t'));
  const json shown = Json({"keys", "show", id});
  ASSERT_EQ(shown["keys"].size(), 1u);
  EXPECT_EQ(shown["keys"][0]["key_code"], kA);
  EXPECT_EQ(shown["keys"][0]["value"], kF5);
}

// An action's value that would break a file, a terminal or a browser is
// refused with the language's reason and stores nothing; what is taken
// exports to a file the program reads back.
TEST_F(KestrelCtlTest, ActionValuesThatBreakFilesAreRefusedAndExportsReadBack) {
  Connect(false);
  struct Case {
    std::vector<std::string> args;
    int text;
  };
  const Case refused[] = {
      {{"keys", "action", "A", "run", "a\x01" "b\x1b[31m\u202e" "evil"}, 1240},
      {{"keys", "action", "A", "url", "javascript:alert(1)"}, 1242},
      {{"keys", "action", "A", "type", std::string(100000, 'x')}, 1241},
  };
  for (const Case& c : refused) {
    const CtlResult result = m_runner.Run(c.args);
    EXPECT_EQ(result.code, 4) << c.args[3];
    EXPECT_NE(result.err.find(Text(1033, c.text)), std::string::npos) << result.err;
  }
  EXPECT_EQ(Json({"keys", "show"})["keys"].size(), 0u);
  Ok({"keys", "action", "A", "url", "mailto:someone@kestrel.org"});
  Ok({"keys", "action", "B", "type", "Günaydın"});
  const std::string file = (std::filesystem::path(platform::ToUtf8(m_runner.UserDataFolder())) / "a.xml").string();
  Ok({"profile", "export", "1", file});
  XmlDocument document;
  EXPECT_TRUE(document.LoadFile(platform::FromUtf8(file)));
  EXPECT_TRUE(document.WellFormed());
  Ok({"profile", "import", file});
}

TEST_F(KestrelCtlTest, ConcurrentWritersLoseNothing) {
  Connect(false);
  Ok({"profiles", "list"});
  constexpr int kRuns = 8;
  auto adder = [this] {
    for (int i = 0; i < kRuns; ++i) EXPECT_EQ(m_runner.Run({"profiles", "add"}).code, 0);
  };
  std::thread first(adder);
  std::thread second(adder);
  // The program's own connection writes macros to the same file meanwhile.
  SettingsStore store;
  ASSERT_TRUE(store.Open(m_runner.UserDataFolder(), L"Kestrel K87"));
  for (int i = 0; i < kRuns; ++i) EXPECT_GT(store.DbAddMacro(L"from the program " + std::to_wstring(i)), 0);
  first.join();
  second.join();
  std::vector<Profile> profiles;
  store.DbListProfiles(profiles);
  store.Close();
  EXPECT_EQ(profiles.size(), 3u + 2 * kRuns);
  EXPECT_EQ(Json({"macros", "list"}).size(), static_cast<size_t>(kRuns));
}

TEST_F(KestrelCtlTest, WritesTheKeyboardDidNotTakeAreNotCalledSent) {
  // A per-key colour mode current, so that every light command applies.
  Ok({"light", "set", "14"});
  const std::vector<std::vector<std::string>> commands = {
      {"keys", "set", "A", "F5"},   {"keys", "disable", "B"},       {"keys", "restore", "A"},
      {"profiles", "select", "2"},  {"light", "set", "14", "--brightness", "2"},
      {"light", "keys", "A=FF0000"}, {"apply"},                     {"reset"},
  };
  for (const bool failing : {true, false}) {
    Connect(true, failing ? "fail_writes=all" : "fail_writes=none");
    for (const auto& args : commands) {
      std::string line;
      for (const auto& arg : args) line += arg + " ";
      SCOPED_TRACE(line + (failing ? "(writes failing)" : "(writes taken)"));
      const CtlResult result = m_runner.Run(args);
      EXPECT_EQ(result.code, failing ? 3 : 0) << result.err;
      EXPECT_EQ(result.err.find("sent to the keyboard") != std::string::npos, !failing) << result.err;
      EXPECT_EQ(result.err.find("not sent") != std::string::npos, failing) << result.err;
    }
  }
  // The changes stayed stored although the keyboard did not take them.
  EXPECT_EQ(Json({"profiles", "list"})[1]["current"], true);
}

TEST_F(KestrelCtlTest, ImportsOverALimitAreRefusedInTheLanguage) {
  const std::string folder = m_runner.Home() + "/";
  const auto write = [&](const std::string& name, const std::string& head, int events, const std::string& tail,
                         std::size_t size) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + head;
    for (int i = 0; i < events; ++i) {
      text += "<item desc=\"A\" type=\"" + std::to_string(2 + i % 2) + "\" value=\"65\" delay_time=\"10\"/>\r\n";
    }
    text += tail;
    if (text.size() < size) text.append(size - text.size(), ' ');
    std::ofstream(folder + name, std::ios::binary) << text;
    return folder + name;
  };
  const std::string macroHead = "<macro><macroinfo name=\"m\" times=\"1\"/><macroitems>\r\n";
  const std::string macroTail = "</macroitems></macro>\r\n";
  const std::string profileHead =
      "<profile><profileinfo name=\"p\"/><keyitems><item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" "
      "macro_value=\"7\"/></keyitems><macroinfo name=\"m\" macro_id=\"7\"><macroitems>\r\n";
  const std::string profileTail = "</macroitems></macroinfo></profile>\r\n";
  struct Case {
    std::vector<std::string> command;
    int text;
  };
  const Case cases[] = {
      {{"macros", "import", write("BigMacro.xml", macroHead, 2, macroTail, 1024 * 1024 + 1)}, 543},
      {{"macros", "import", write("LongMacro.xml", macroHead, 81, macroTail, 0)}, 544},
      {{"profile", "import", write("Big.xml", profileHead, 2, profileTail, 4 * 1024 * 1024 + 1)}, 545},
      {{"profile", "import", write("Long.xml", profileHead, 81, profileTail, 0)}, 544},
  };
  // The word of "was not imported" in each language: the refusal says it
  // once, not again in the reason.
  const std::pair<int, std::string> languages[] = {{1033, "imported"}, {1055, "aktar\u0131lmad\u0131"}};
  for (const auto& [language, notImported] : languages) {
    for (const Case& c : cases) {
      std::vector<std::string> args = c.command;
      args.insert(args.end(), {"--lang", std::to_string(language)});
      SCOPED_TRACE(args[0] + " " + args[2] + " " + std::to_string(language));
      const CtlResult result = m_runner.Run(args);
      EXPECT_EQ(result.code, 4) << result.err;
      ASSERT_FALSE(Text(language, c.text).empty());
      EXPECT_NE(result.err.find(Text(language, c.text)), std::string::npos) << result.err;
      std::size_t said = 0;
      for (std::size_t at = result.err.find(notImported); at != std::string::npos;
           at = result.err.find(notImported, at + 1)) {
        ++said;
      }
      EXPECT_EQ(said, 1u) << result.err;
    }
  }
  EXPECT_TRUE(Json({"macros", "list"}).empty());
  EXPECT_EQ(Json({"profiles", "list"}).size(), 3u);

  // The 201st profile.
  const std::string fits = write("Fits.xml", profileHead, 2, profileTail, 0);
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(m_runner.UserDataFolder(),
                           ReadConfiguration(platform::FromUtf8(KESTREL_RUNTIME_DIR)).keyboards.front().name));
    for (int i = 3; i < 199; ++i) ASSERT_GT(store.DbAddProfile({0, L"P" + std::to_wstring(i), L"", 0, 0}), 0);
  }
  Ok({"profile", "import", fits});
  const CtlResult refused = m_runner.Run({"profile", "import", fits, "--lang", "1055"});
  EXPECT_EQ(refused.code, 4) << refused.err;
  EXPECT_NE(refused.err.find(Text(1055, 295)), std::string::npos) << refused.err;
  EXPECT_EQ(Json({"profiles", "list"}).size(), 200u);
}

// A profile file that breaks a rule the tool itself keeps is refused whole,
// saying which item broke which rule; nothing is stored or sent.
TEST_F(KestrelCtlTest, AProfileFileThatBreaksARuleIsRefusedSayingWhy) {
  const std::string folder = m_runner.Home() + "/";
  const std::string strokes = "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>"
                              "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"0\"/>";
  const auto file = [&](const std::string& name, const std::string& keys, const std::string& times) {
    std::ofstream(folder + name, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n"
        << keys << "</keyitems>\r\n<macroinfo name=\"Fire\" macro_id=\"7\" times=\"" << times
        << "\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n" << strokes << "</macroitems>\r\n</macroinfo>\r\n</profile>\r\n";
    return folder + name;
  };
  const auto key = [](int code, int type, int value) {
    return "<item fn_layer=\"0\" key_code=\"" + std::to_string(code) + "\" macro_type=\"" + std::to_string(type) +
           "\" macro_value=\"" + std::to_string(value) + "\"/>\r\n";
  };
  std::string thirteen;
  for (int code = 0x04; code < 0x04 + 13; ++code) thirteen += key(code, 3, 7);
  struct Case {
    std::string path;
    std::string item;  // as the message names it
    int rule;
  };
  const Case cases[] = {
      {file("Fn.xml", key(0xAF, 2, 4) + key(0x3A, 3, 7), "1"), "Key FN", 1215},
      {file("Thirteen.xml", thirteen, "1"), "Key M", 363},
      {file("Thousand.xml", key(0x3A, 3, 7), "1000"), "Macro \"Fire\"", 1213},
      {file("Missing.xml", key(0x3A, 3, 8), "1"), "Key F1", 1211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CtlResult result = m_runner.Run({"profile", "import", c.path});
    EXPECT_EQ(result.code, 4) << result.err;
    const std::string name = c.path.substr(folder.size());
    EXPECT_NE(result.err.find(name + " was not imported"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.item + ": " + Text(1033, c.rule)), std::string::npos) << result.err;
  }
  EXPECT_EQ(Json({"profiles", "list"}).size(), 3u);
  EXPECT_TRUE(Json({"macros", "list"}).empty());
  EXPECT_FALSE(State()["key_map"].contains(Slot(0x3A))) << State()["key_map"].dump();
}

// Names are shown as text: what a terminal would obey (an escape, a line
// break that fakes a row, a direction override) is printed as its code.
// Such names are refused when given and come out plain from files.
TEST_F(KestrelCtlTest, NamesAreTextOnTheTerminal) {
  Ok({"profiles", "list"});
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(m_runner.UserDataFolder(),
                           ReadConfiguration(platform::FromUtf8(KESTREL_RUNTIME_DIR)).keyboards.front().name));
    // As a store written by an older build may hold them.
    ASSERT_GT(store.DbAddMacro(L"Clear\x1B[2J\nFake row\u202Eexe.txt"), 0);
    ASSERT_GT(store.DbAddProfile({0, L"Bell\a", L"", 0, 0}), 0);
  }
  const CtlResult macros = Ok({"macros", "list"});
  EXPECT_EQ(std::count(macros.out.begin(), macros.out.end(), '\n'), 1) << macros.out;
  EXPECT_NE(macros.out.find("Clear\\x1B[2J\\x0AFake row\\u202Eexe.txt"), std::string::npos) << macros.out;
  const CtlResult profiles = Ok({"profiles", "list"});
  EXPECT_NE(profiles.out.find("Bell\\x07\n"), std::string::npos) << profiles.out;
  for (const std::string& out : {macros.out, profiles.out}) {
    EXPECT_EQ(out.find_first_of("\x1B\a"), std::string::npos);
    EXPECT_EQ(out.find("\xE2\x80\xAE"), std::string::npos);
  }

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"macros", "add", "Evil\xE2\x80\xAEtxt.exe"}, {"profiles", "add", "Iso\xE2\x81\xA7late"}}) {
    SCOPED_TRACE(args[1]);
    EXPECT_EQ(m_runner.Run(args).code, 4);
  }
  EXPECT_EQ(Json({"macros", "list"}).size(), 1u);
}

// Standard input is read up to the size a profile or macro file may have:
// an endless stream is refused without filling the temporary folder.  The
// deadline only ends a tool that reads forever.
TEST_F(KestrelCtlTest, StandardInputIsReadOnlyUpToTheImportLimit) {
  const std::pair<const char*, int> cases[] = {{"profile", 545}, {"macros", 543}};
  for (const auto& [command, text] : cases) {
    SCOPED_TRACE(command);
    const std::string err = m_runner.Home() + "/endless.err";
    const std::string line = std::string("timeout 60 sh -c 'yes | exec \"$0\" ") + command + " import -' " +
                             KESTREL_RUNTIME_DIR "/kestrelctl 2>" + err;
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4) << "124: still reading when the deadline came";
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find(Text(1033, text)), std::string::npos) << said;
  }
  EXPECT_EQ(Json({"profiles", "list"}).size(), 3u);
  EXPECT_TRUE(Json({"macros", "list"}).empty());
}

// A store written by something else may hold a macro longer than the
// keyboard's one-byte event count: it is not sent with a wrapped count.
TEST_F(KestrelCtlTest, AMacroTooLongForTheKeyboardIsNotSent) {
  Ok({"profiles", "list"});
  int id = 0;
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(m_runner.UserDataFolder(),
                           ReadConfiguration(platform::FromUtf8(KESTREL_RUNTIME_DIR)).keyboards.front().name));
    id = store.DbAddMacro(L"long");
    std::vector<MacroEvent> events;
    for (int i = 0; i < 300; ++i) events.push_back({0, id, 2 + i % 2, i, 'K', 10, L""});
    ASSERT_TRUE(store.DbAddMacroEvents(events));
  }
  const CtlResult result = m_runner.Run({"keys", "macro", "C", std::to_string(id)});
  EXPECT_EQ(result.code, 3) << result.err;
  EXPECT_NE(result.err.find("more events than the keyboard takes"), std::string::npos) << result.err;
  json state = State();
  EXPECT_FALSE(state["key_map"].contains(Slot(kC))) << state["key_map"].dump();
  EXPECT_TRUE(state["macros"].empty()) << state["macros"].dump();
}

TEST_F(KestrelCtlTest, StoreCheckFindsADamagedStore) {
  EXPECT_NE(Ok({"store", "check"}).err.find("is sound"), std::string::npos);

  // A table of filler rows, then garbage over one of its pages: the
  // profiles, keys and macros stay readable, so only the whole check sees it.
  const std::wstring keyboard =
      ReadConfiguration(platform::FromUtf8(KESTREL_RUNTIME_DIR)).keyboards.front().name;
  std::string path;
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(m_runner.UserDataFolder(), keyboard));
    ASSERT_EQ(store.Exec("CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                         "FROM n WHERE i < 100) INSERT INTO filler SELECT randomblob(3000) FROM n"),
              0);
    path = store.Path();
    ASSERT_TRUE(store.Close());
  }
  const auto size = std::filesystem::file_size(path);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size - 8 * 4096));
    const std::string garbage(4096, '\x5A');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const CtlResult checked = m_runner.Run({"store", "check"});
  EXPECT_EQ(checked.code, 1) << checked.err;
  EXPECT_NE(checked.err.find("is damaged"), std::string::npos) << checked.err;
  // Other commands still work on the file, which is left where it is.
  EXPECT_EQ(Json({"profiles", "list"}).size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(KestrelCtlTest, ImportingAPipeOrAFolderIsRefusedAtOnce) {
  Connect(false);
  const std::filesystem::path folder = platform::ToUtf8(m_runner.UserDataFolder());
  std::filesystem::create_directories(folder);
  // Without a writer, a blocking open of the pipe would never return.
  const std::string pipe = (folder / "pipe.xml").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"macros", "import", pipe},
      {"profile", "import", pipe},
      {"macros", "import", folder.string()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[2]);
    const CtlResult result = m_runner.Run(args);
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("is not a regular file"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(Json({"macros", "list"}).empty());
}

TEST_F(KestrelCtlTest, AStoreLeftPartialIsCompletedByAnyCommand) {
  Connect(false);
  // What a first use killed early left: one default profile, five light
  // rows, no settings rows and no current mode.
  std::filesystem::create_directories(std::filesystem::path(platform::ToUtf8(m_runner.UserDataFolder())) / "db");
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(m_runner.UserDataFolder(), L"Kestrel K87"));
    ASSERT_GT(store.DbAddProfile({0, L"Profile 1", L"", 0, 0}), 0);
    for (int mode = 1; mode <= 5; ++mode) {
      LightSetting light;
      light.profile = 1;
      light.mode = mode;
      ASSERT_GT(store.DbAddLight(light), 0);
    }
  }
  Ok({"macros", "list"});
  SettingsStore store;
  ASSERT_TRUE(store.Open(m_runner.UserDataFolder(), L"Kestrel K87"));
  std::vector<Profile> profiles;
  EXPECT_EQ(store.DbListProfiles(profiles), 3);
  EXPECT_EQ(store.DbCountSettings(), 11);
  EXPECT_NE(store.DbGetCurrentProfile(), 0);
  EXPECT_EQ(store.DbCountLights(1), 18);
  EXPECT_NE(store.DbGetCurrentLightMode(1), 0);
  store.Close();
  // A per-key mode can be chosen and painted again.
  Ok({"light", "set", "14"});
  Ok({"light", "keys", "A=00FF00"});
}

TEST_F(KestrelCtlTest, AStoreThatRefusesTheChangeIsExitOne) {
  Connect(false);
  Ok({"profiles", "list"});
  Ok({"macros", "add"});
  Ok({"light", "modes"});
  // Another program holds the write lock past the busy timeout.
  SettingsStore holder;
  ASSERT_TRUE(holder.Open(m_runner.UserDataFolder(), L"Kestrel K87"));
  ASSERT_EQ(holder.Exec("BEGIN IMMEDIATE"), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"light", "set", "2"},         {"keys", "set", "A", "F5"}, {"keys", "restore", "A"},
      {"profiles", "add"},           {"profiles", "select", "2"}, {"macros", "add"},
      {"macros", "rename", "1", "x"}, {"profiles", "delete", "3"},
  };
  // Each waits out the timeout, so they run side by side.
  std::vector<CtlResult> results(commands.size());
  std::vector<std::thread> runs;
  for (size_t i = 0; i < commands.size(); ++i) {
    runs.emplace_back([&, i] { results[i] = m_runner.Run(commands[i]); });
  }
  for (auto& run : runs) run.join();
  ASSERT_EQ(holder.Exec("ROLLBACK"), 0);
  holder.Close();
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i][0] + " " + commands[i][1]);
    EXPECT_EQ(results[i].code, 1) << results[i].err;
    EXPECT_NE(results[i].err.find("could not store"), std::string::npos) << results[i].err;
    EXPECT_EQ(results[i].err.find("stored, not sent"), std::string::npos) << results[i].err;
  }
}

TEST_F(KestrelCtlTest, ApplyInAModePaintedByTheComputerSelectsNoModeNumber) {
  struct Case {
    const char* mode;
    int modeCommands;
  };
  const Case cases[] = {{"15", 0}, {"17", 0}, {"2", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode);
    m_control.Set(std::string("keyboard=apply-") + c.mode + "\nmodes=0\n");
    Ok({"light", "set", c.mode});
    m_control.Set(std::string("keyboard=apply-fresh-") + c.mode + "\nmodes=0\n");
    EXPECT_NE(Ok({"apply"}).err.find("sent to the keyboard"), std::string::npos);
    const json state = State();
    EXPECT_EQ(state.value("light_mode_commands", 0), c.modeCommands);
    if (c.modeCommands > 0) {
      EXPECT_EQ(state["light"]["mode"], 2);
    }
  }
}

// A copy of kestrelctl beside the files of a keyboard of another family.
class OtherFamilyCtlTest : public KestrelCtlTest {
 protected:
  void Prepare(const std::string& keyboardLine, const std::string& pid) {
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=0\npids=" + pid + "\n");
    m_files.push_back(std::make_unique<TempFolder>("kestrelctl-family"));
    ASSERT_TRUE(m_files.back()->IsValid());
    m_folder = m_files.back()->Root();
    std::filesystem::create_directories(m_folder / "layouts");
    const std::filesystem::path fixtures = KESTREL_SOURCE_DIR "/tests/model/fixtures";
    for (const char* layout : {"F201.xml", "S301.xml"}) {
      std::filesystem::copy_file(fixtures / "layouts" / layout, m_folder / "layouts" / layout);
    }
    std::filesystem::copy_file(KESTREL_RUNTIME_DIR "/kestrelctl", m_folder / "kestrelctl");
    std::filesystem::create_directory_symlink(KESTREL_RUNTIME_DIR "/language", m_folder / "language");
    std::ofstream(m_folder / "config.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><device.info>"
                                           << keyboardLine << "</device.info><software name=\"Kestrel\"/></config>\n";
    m_runner.SetProgram((m_folder / "kestrelctl").string());
  }
  std::vector<TraceLine> RemapReports() const {
    std::vector<TraceLine> remaps;
    for (const auto& line : m_control.Trace("feature-send")) {
      if (line.bytes.size() > 1 && line.bytes[1] == 0xFA) remaps.push_back(line);
    }
    return remaps;
  }

  std::filesystem::path m_folder;
};

constexpr int kF6 = 0x3F;

TEST_F(OtherFamilyCtlTest, FeatureFamilyKeyEditsSendThatKeyAlone) {
  Prepare("<keyboard name=\"Feature K\" device_type=\"201\" device_info=\"F201\"><mode value=\"0\" desc=\"Wired\" "
          "vid=\"1209\" pid=\"4b11\" product_name=\"\" hid_interface=\"VID_1209&amp;PID_4B11&amp;MI_02\"/></keyboard>",
          "4B11");
  Ok({"keys", "set", "0x04", "F5"});
  m_control.ClearTrace();
  const CtlResult second = Ok({"keys", "set", "0x29", "F6"});
  EXPECT_NE(second.err.find("stored and sent"), std::string::npos) << second.err;
  // One remap report, for the edited key: a whole-profile write would send
  // key 4's remap again.
  const auto remaps = RemapReports();
  ASSERT_EQ(remaps.size(), 1u);
  EXPECT_EQ(remaps[0].bytes[4], 41);
  EXPECT_EQ(remaps[0].bytes[6], kF6);
  const json state = State();
  ASSERT_EQ(state["family"], "feature");
  ASSERT_EQ(state["remap_slots"].size(), 1u);
  EXPECT_EQ(state["remap_slots"].begin().value()["key"], 41);
  EXPECT_EQ(state["remap_slots"].begin().value()["code"], kF6);
}

TEST_F(OtherFamilyCtlTest, SignatureFamilyKeyEditsReachTheKeyboard) {
  Prepare("<keyboard name=\"Signature K\" device_type=\"301\" device_info=\"S301\"><mode value=\"0\" desc=\"Wired\" "
          "vid=\"1209\" pid=\"4b21\" product_name=\"\" hid_interface=\"VID_1209&amp;PID_4B21&amp;MI_02\"/></keyboard>",
          "4B21");
  // Each run is a new process and so a fresh simulator: its state shows
  // what that one run sent.
  struct Case {
    const char* word;  // the key as the command names it
    const char* key;   // its code as the keyboard's state lists it
    const char* function;
    int code;
  };
  const Case cases[] = {{"0x2C", "44", "F5", kF5}, {"0xE0", "224", "F6", kF6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const CtlResult set = Ok({"keys", "set", c.word, c.function});
    EXPECT_NE(set.err.find("stored and sent"), std::string::npos) << set.err;
    const json state = State();
    ASSERT_EQ(state["family"], "signature");
    EXPECT_EQ(state["remaps"]["1"][c.key], c.code);
  }
}

TEST_F(KestrelCtlTest, OutOfRangeValuesAreRefusedWithTheirRangeAndChangeNothing) {
  const CtlResult imported = Ok({"macros", "import", MacroFile("ke")});
  const std::string id = imported.out.substr(0, imported.out.find('\t'));
  Ok({"macros", "set-playback", id, "--times", "3"});
  struct Case {
    std::vector<std::string> args;
    const char* range;
  };
  const Case cases[] = {
      {{"macros", "set-playback", id, "--times", "100"}, "1 to 99"},
      {{"macros", "set-playback", id, "--times", "0"}, "1 to 99"},
      {{"macros", "set-playback", id, "--delay", "fixed:40000"}, "31000"},
      {{"light", "set", "Breathing", "--brightness", "9"}, "0 to 4"},
      {{"light", "set", "Breathing", "--speed", "5"}, "0 to 4"},
      {{"light", "scheme", "3"}, "0 to 2"},
  };
  for (const Case& c : cases) {
    const CtlResult refused = m_runner.Run(c.args);
    EXPECT_EQ(refused.code, 1) << c.args[3] << " " << c.args.back() << ": " << refused.err;
    EXPECT_NE(refused.err.find(c.range), std::string::npos) << refused.err;
  }
  EXPECT_EQ(Json({"macros", "show", id})["play_times"], 3);
}

TEST_F(KestrelCtlTest, ScriptsWorkInEveryLanguageAndRefusalsSpeakTheLanguageInForce) {
  // The English names scripts use, and the names the language shows.
  for (const char* mode : {"Music", "music", "Müzik", "Breathing", "Nefes", "2"}) {
    const CtlResult set = m_runner.Run({"--lang", "1055", "light", "set", mode});
    EXPECT_EQ(set.code, 0) << mode << ": " << set.err;
  }
  EXPECT_EQ(Json({"light", "show"})["mode"], 2);
  const CtlResult missing = m_runner.Run({"--lang", "1055", "light", "set", "Nothing"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("adında bir ışık modu yok"), std::string::npos) << missing.err;
  const CtlResult range = m_runner.Run({"--lang", "1055", "light", "set", "Music", "--brightness", "2"});
  EXPECT_EQ(range.code, 1);
  EXPECT_NE(range.err.find("Müzik ışık modunun brightness ayarı yok"), std::string::npos) << range.err;
  const CtlResult level = m_runner.Run({"--lang", "1055", "light", "set", "Breathing", "--brightness", "9"});
  EXPECT_EQ(level.code, 1);
  EXPECT_NE(level.err.find("0 ile 4 arasında"), std::string::npos) << level.err;
  // A thing that is not there is said missing in the language too.
  const CtlResult absent = m_runner.Run({"--lang", "1055", "profiles", "rename", "99", "x"});
  EXPECT_EQ(absent.code, 2);
  EXPECT_NE(absent.err.find("kestrelctl: 99 profili bulunamad\u0131\n"), std::string::npos) << absent.err;
}

// What reached the keyboard is said in the language in force too, the
// sentence the language file gives.
TEST_F(KestrelCtlTest, WhatReachedTheKeyboardIsSaidInTheLanguageInForce) {
  const struct {
    bool connected;
    std::vector<int> said;
  } cases[] = {
      {true, {1653}},         // stored and sent to the keyboard
      {false, {1646, 1651}},  // stored, not sent: not connected; apply sends it later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connected ? "connected" : "not connected");
    Connect(c.connected);
    const CtlResult set = m_runner.Run({"--lang", "1055", "keys", "set", "A", "F5"});
    EXPECT_EQ(set.code, 0) << set.err;
    for (const int text : c.said) {
      ASSERT_FALSE(Text(1055, text).empty());
      EXPECT_NE(set.err.find("kestrelctl: " + Text(1055, text) + "\n"), std::string::npos) << set.err;
    }
    EXPECT_EQ(set.err.find("keyboard"), std::string::npos) << "English left in: " << set.err;
  }
}

TEST_F(KestrelCtlTest, ConnectionWordsAreTheBussWords) {
  const json devices = Json({"devices"});
  ASSERT_FALSE(devices["keyboards"].empty());
  std::vector<std::string> words;
  for (const auto& mode : devices["keyboards"][0]["modes"]) words.push_back(mode["name"].get<std::string>());
  EXPECT_EQ(words, (std::vector<std::string>{"cable", "wireless-1", "wireless-2"}));
  const CtlResult shown = Ok({"devices"});
  EXPECT_NE(shown.out.find("present, cable"), std::string::npos) << shown.out;
}

}  // namespace
