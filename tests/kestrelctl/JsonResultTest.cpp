// `--json` on the commands that change or send settings: one result object
// on stdout whatever the outcome, its fields agreeing with the exit code and
// with what the keyboard and the store show afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "CtlRunner.h"
#include "VirtualKeyboardControl.h"
#include "model/NameRules.h"
#include "platform/TextConvert.h"
#include "store/MacroFile.h"
#include "store/SettingsStore.h"

namespace {

using nlohmann::json;

enum class Board { Connected, FailingWrites, Absent, Closed };

struct Row {
  Board board;
  std::vector<std::string> args;
  std::string input;  // standard input; "-" in args reads it
  int code;
  const char* reason;  // null: success
  bool stored;
  bool sent;
  const char* delivery;
  json fields;  // the command's own fields, each compared
};

class KestrelCtlJsonResult : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    Use(Board::Connected);
  }

  void Use(Board board) {
    static const char* extra[] = {"", "fail_writes=all", "", "deny_open=all"};
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=" + (board == Board::Absent ? "" : "0") + "\n" + extra[static_cast<int>(board)]);
  }

  // A macro exchange file pressing and releasing K, made with the
  // program's own writer in a store of its own.
  std::string MacroFileText() {
    const std::filesystem::path folder = std::filesystem::path(m_runner.Home()) / "macro-source";
    std::filesystem::create_directories(folder / "db");
    SettingsStore store;
    EXPECT_TRUE(store.Open(folder.wstring() + L"/", L"Source"));
    const int id = store.DbAddMacro(L"source");
    std::vector<MacroEvent> events;
    for (int type : {2, 3}) {
      MacroEvent e;
      e.macro_id = id;
      e.type = type;
      e.record_index = static_cast<int>(events.size());
      e.value = 'K';
      e.delay_time = 40;
      events.push_back(e);
    }
    EXPECT_TRUE(store.DbAddMacroEvents(events));
    const std::filesystem::path path = folder / "k.xml";
    EXPECT_EQ(ExportMacro(store, platform::FromUtf8(path.string()), id), ExportResult::Saved);
    store.Close();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  json Listing(const std::vector<std::string>& args) {
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    const CtlResult result = m_runner.Run(withJson);
    EXPECT_EQ(result.code, 0) << result.err;
    return json::parse(result.out);
  }

  VirtualKeyboardControl m_control;
  CtlRunner m_runner;
};

TEST_F(KestrelCtlJsonResult, EveryChangingCommandPrintsOneResultObject) {
  // A profile exchange file of profile 1 (its A key on F5), read back
  // through standard input.
  ASSERT_EQ(m_runner.Run({"keys", "set", "A", "F5"}).code, 0);
  const CtlResult exported = m_runner.Run({"profile", "export", "1", "-"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  ASSERT_EQ(m_runner.Run({"keys", "restore", "A"}).code, 0);
  const std::string macroFile = MacroFileText();
  const std::string blocked = platform::ToUtf8(DefaultBlockedWords().front());

  const json none = json::object();
  const Board on = Board::Connected;
  // Run in order: later rows use what earlier ones made (profile 4, macros
  // 1 to 3, the per-key colour mode 14).
  const std::vector<Row> rows = {
      {on, {"profiles", "add", "Games"}, "", 0, nullptr, true, true, "sent", {{"id", 4}, {"name", "Games"}}},
      {on, {"profiles", "rename", "4", "Play"}, "", 0, nullptr, true, false, "none", {{"id", 4}, {"name", "Play"}}},
      {on, {"profiles", "select", "4"}, "", 0, nullptr, true, true, "sent", {{"id", 4}}},
      {on, {"profiles", "delete", "4"}, "", 0, nullptr, true, true, "sent", {{"id", 4}}},
      {on, {"profile", "import", "-"}, exported.out, 0, nullptr, true, true, "sent", {{"macros", json::array()}}},
      // Which programs activate a profile: stored, nothing to send.
      {on, {"profile", "rules", "add", "2", "firefox"}, "", 0, nullptr, true, false, "none",
       {{"id", 2}, {"program", "firefox"}}},
      {on, {"profile", "rules", "off", "2", "firefox"}, "", 0, nullptr, true, false, "none",
       {{"id", 2}, {"program", "firefox"}}},
      {on, {"profile", "rules", "on", "2", "firefox"}, "", 0, nullptr, true, false, "none", {{"id", 2}}},
      {on, {"profile", "rules", "default", "2"}, "", 0, nullptr, true, false, "none", {{"id", 2}}},
      {on, {"profile", "rules", "default", "none"}, "", 0, nullptr, true, false, "none", {{"id", nullptr}}},
      {on, {"profile", "rules", "remove", "2", "firefox"}, "", 0, nullptr, true, false, "none",
       {{"id", 2}, {"program", "firefox"}}},
      {on, {"profile", "rules", "remove", "2", "firefox"}, "", 2, "not_found", false, false, "none", none},
      {on, {"profile", "rules", "add", "3", " "}, "", 4, "rule", false, false, "none", none},
      {on, {"profile", "rules", "default", "9"}, "", 2, "not_found", false, false, "none", none},
      {on, {"profile", "rules", "off", "2"}, "", 1, "usage", false, false, "none", none},
      {on, {"macros", "import", "-"}, macroFile, 0, nullptr, true, false, "none", {{"id", 1}}},
      {on, {"macros", "add", "Hello"}, "", 0, nullptr, true, false, "none", {{"id", 2}, {"name", "Hello"}}},
      {on, {"macros", "rename", "2", "Bye"}, "", 0, nullptr, true, false, "none", {{"id", 2}, {"name", "Bye"}}},
      {on, {"macros", "copy", "1"}, "", 0, nullptr, true, false, "none", {{"id", 3}, {"from", 1}}},
      {on, {"macros", "delete", "3"}, "", 0, nullptr, true, true, "sent", {{"id", 3}}},
      {on, {"macros", "set-playback", "1", "--times", "2"}, "", 0, nullptr, true, true, "sent",
       {{"id", 1}, {"play_times", 2}}},
      {on, {"keys", "set", "A", "F5"}, "", 0, nullptr, true, true, "sent",
       {{"key", "A"}, {"key_code", 0x04}, {"function_code", 0x3E}}},
      {on, {"keys", "disable", "B"}, "", 0, nullptr, true, true, "sent", {{"key_code", 0x05}}},
      {on, {"keys", "macro", "C", "1"}, "", 0, nullptr, true, true, "sent", {{"key_code", 0x06}, {"macro", 1}}},
      {on, {"keys", "shortcut", "D", "2"}, "", 0, nullptr, true, true, "sent", {{"key_code", 0x07}, {"shortcut", 2}}},
      {on, {"keys", "restore", "A"}, "", 0, nullptr, true, true, "sent", {{"key_code", 0x04}}},
      {on, {"light", "set", "14", "--brightness", "2"}, "", 0, nullptr, true, true, "sent", {{"mode", 14}}},
      {on, {"light", "keys", "A=FF0000"}, "", 0, nullptr, true, true, "sent", {{"keys", {{"A", "FF0000"}}}}},
      {on, {"light", "scheme", "1"}, "", 0, nullptr, false, true, "sent", {{"scheme", 1}}},
      {on, {"apply"}, "", 0, nullptr, false, true, "sent", none},
      {on, {"reset"}, "", 0, nullptr, false, true, "sent", none},
      // Refusals: nothing stored, nothing sent.
      {on, {"keys", "set", "Fn", "A"}, "", 4, "rule", false, false, "none", {{"key", "Fn"}}},
      {on, {"profiles", "add", "My " + blocked + " keys"}, "", 4, "rule", false, false, "none", none},
      {on, {"macros", "add", "Tab\there"}, "", 4, "rule", false, false, "none", none},
      {on, {"keys", "macro", "E", "2"}, "", 4, "rule", false, false, "none", {{"macro", 2}}},  // empty macro
      {on, {"profiles", "select", "99"}, "", 2, "not_found", false, false, "none", none},
      {on, {"keys", "set", "A"}, "", 1, "usage", false, false, "none", none},
      {on, {"light", "set", "14", "--brightness", "99"}, "", 1, "usage", false, false, "none", {{"mode", 14}}},
      // A keyboard that takes no write: the change stays stored.
      {Board::FailingWrites, {"keys", "set", "A", "F6"}, "", 3, "not_taken", true, false, "not_taken",
       {{"key_code", 0x04}}},
      {Board::FailingWrites, {"light", "keys", "B=00FF00"}, "", 3, "not_taken", true, false, "not_taken", none},
      {Board::FailingWrites, {"apply"}, "", 3, "not_taken", false, false, "not_taken", none},
      // No keyboard: stored for a later apply; apply itself cannot run.
      {Board::Absent, {"keys", "set", "G", "F7"}, "", 0, nullptr, true, false, "not_connected", none},
      {Board::Absent, {"apply"}, "", 3, "no_keyboard", false, false, "not_connected", none},
      {Board::Closed, {"reset"}, "", 3, "no_keyboard", false, false, "not_accessible", none},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const auto& arg : row.args) line += arg + " ";
    SCOPED_TRACE(line);
    Use(row.board);
    std::vector<std::string> args = row.args;
    args.push_back("--json");
    const CtlResult result = row.input.empty() ? m_runner.Run(args) : m_runner.RunWithInput(args, row.input);
    EXPECT_EQ(result.code, row.code) << result.err;
    // The whole of stdout is the object: parsing fails on anything beside it.
    json object;
    try {
      object = json::parse(result.out);
    } catch (const json::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << result.out;
      continue;
    }
    ASSERT_TRUE(object.is_object()) << result.out;
    EXPECT_EQ(object["ok"], row.code == 0);
    EXPECT_EQ(object["exit_code"], row.code);
    // The rules' commands are named by three words.
    const size_t named = row.args.size() > 2 && row.args[1] == "rules" ? 3 : std::min<size_t>(row.args.size(), 2);
    std::string command = row.args[0];
    for (size_t word = 1; word < named; ++word) command += " " + row.args[word];
    EXPECT_EQ(object["command"], command);
    EXPECT_EQ(object["reason"], row.reason == nullptr ? json(nullptr) : json(row.reason));
    EXPECT_EQ(object["stored"], row.stored);
    EXPECT_EQ(object["sent"], row.sent);
    EXPECT_EQ(object["delivery"], row.delivery);
    for (const auto& [name, value] : row.fields.items()) EXPECT_EQ(object[name], value) << name;
    // The messages are the ones on stderr.
    for (const auto& message : object["messages"]) {
      EXPECT_NE(result.err.find(message.get<std::string>()), std::string::npos) << message;
    }
    if (row.code != 0) {
      EXPECT_FALSE(object["messages"].empty());
    }
  }

  // "stored" holds: the changes the failing keyboard did not take are in the
  // settings, the refused ones are not.
  Use(Board::Absent);
  json keys = json::object();
  const json shown = Listing({"keys", "show"});
  for (const auto& key : shown["keys"]) keys[std::to_string(key["key_code"].get<int>())] = key;
  EXPECT_EQ(keys["4"]["value"], 0x3F) << "A on F6";
  EXPECT_EQ(keys["10"]["value"], 0x40) << "G on F7";
  EXPECT_FALSE(keys.contains("8")) << "E kept no macro";
  EXPECT_EQ(Listing({"light", "show"})["keys"]["B"], "00FF00");
  EXPECT_EQ(Listing({"profiles", "list"}).size(), 4u) << "three defaults and the import";
  EXPECT_EQ(Listing({"macros", "list"}).size(), 2u);
}

TEST_F(KestrelCtlJsonResult, ListingsAndPlainRunsKeepTheirOutput) {
  // Without --json a changing command prints its line for people; a
  // listing with --json prints its own JSON, not a result object.
  const CtlResult added = m_runner.Run({"macros", "add", "Plain"});
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(added.out, "1\tPlain\n");
  const json list = Listing({"macros", "list"});
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list[0]["name"], "Plain");
}

}  // namespace
