// kestrelctl profile rules: which programs activate which profile, as a
// user scripts it, on a temporary home of its own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CtlRunner.h"
#include "app/Language.h"
#include "platform/TextConvert.h"

namespace {

using nlohmann::json;

std::string Text(int language, int id) {
  return platform::ToUtf8(
      ReadLanguageString(platform::FromUtf8(KESTREL_RUNTIME_DIR "/language/"), language, kLanguageSection, id));
}

class ProfileRulesCommandTest : public ::testing::Test {
 protected:
  json Rules() {
    const CtlResult listed = m_runner.Run({"profile", "rules", "list", "--json"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    return json::parse(listed.out, nullptr, false);
  }
  CtlRunner m_runner;
};

TEST_F(ProfileRulesCommandTest, EachCommandChangesTheStoreOrSaysWhyNot) {
  ASSERT_EQ(m_runner.Run({"profiles", "list"}).code, 0);
  const struct {
    std::vector<std::string> args;
    int code;
    int messageText;  // the refusal's text (1033), 0 for none
  } steps[] = {
      {{"profile", "rules", "add", "2", "firefox"}, 0, 0},
      {{"profile", "rules", "add", "3", "Gimp"}, 0, 0},
      {{"profile", "rules", "add", "3", "firefox"}, 4, 1312},  // one profile per program
      {{"profile", "rules", "add", "3", " "}, 4, 1309},
      {{"profile", "rules", "add", "3", std::string(129, 'a')}, 4, 1310},
      {{"profile", "rules", "add", "9", "xterm"}, 2, 0},
      {{"profile", "rules", "off", "3", "Gimp"}, 0, 0},
      {{"profile", "rules", "remove", "2", "Gimp"}, 2, 0},  // Gimp is profile 3's
      {{"profile", "rules", "default", "1"}, 0, 0},
      {{"profile", "rules", "frobnicate"}, 1, 0},
  };
  for (const auto& step : steps) {
    const CtlResult result = m_runner.Run(step.args);
    EXPECT_EQ(result.code, step.code) << step.args.back() << ": " << result.err;
    if (step.messageText) {
      EXPECT_NE(result.err.find(Text(1033, step.messageText)), std::string::npos) << result.err;
    }
  }
  const json rules = Rules();
  ASSERT_TRUE(rules.contains("rules")) << rules.dump();
  EXPECT_EQ(rules["rules"], json::parse(R"([{"profile":2,"program":"firefox","enabled":true},
                                            {"profile":3,"program":"Gimp","enabled":false}])"));
  EXPECT_EQ(rules["default"], 1);

  // A deleted profile takes its rules along; "none" clears the default.
  ASSERT_EQ(m_runner.Run({"profiles", "delete", "2"}).code, 0);
  ASSERT_EQ(m_runner.Run({"profile", "rules", "default", "none"}).code, 0);
  const json after = Rules();
  EXPECT_EQ(after["rules"].size(), 1u) << after.dump();
  EXPECT_TRUE(after["default"].is_null());
  const CtlResult plain = m_runner.Run({"profile", "rules", "list", "3"});
  EXPECT_EQ(plain.out, "3\tGimp\toff\n");
}

// A profile deleted by kestrelctl takes its rules and its place as the
// default out of the file, whichever command that run was: a run that never
// looked at the rules deletes the profile too.  What is left behind would
// come back to life for a profile that gets the id again, and the file
// would grow with every profile deleted.
TEST_F(ProfileRulesCommandTest, AProfileDeletedByKestrelctlLeavesNoRulesInTheFile) {
  ASSERT_EQ(m_runner.Run({"profiles", "add", "Games"}).code, 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"profile", "rules", "add", "4", "firefox"},
                                               {"profile", "rules", "add", "4", "Gimp"},
                                               {"profile", "rules", "add", "2", "xterm"},
                                               {"profile", "rules", "default", "4"}}) {
    const CtlResult result = m_runner.Run(args);
    ASSERT_EQ(result.code, 0) << result.err;
  }
  const CtlResult deleted = m_runner.Run({"profiles", "delete", "4"});
  ASSERT_EQ(deleted.code, 0) << deleted.err;

  std::string file;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_runner.Home())) {
    if (entry.path().extension() == ".db") file = entry.path().string();
  }
  ASSERT_FALSE(file.empty()) << "no store under " << m_runner.Home();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto rows = [db](const char* sql) {
    std::vector<std::string> found;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::vector<std::string>{"error"};
    while (sqlite3_step(statement) == SQLITE_ROW) {
      found.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return found;
  };
  EXPECT_EQ(rows("SELECT profile || ' ' || app_id FROM t_profile_app ORDER BY app_id"),
            std::vector<std::string>{"2 xterm"});
  EXPECT_TRUE(rows("SELECT profile FROM t_profile_app_default").empty());
  sqlite3_close(db);
}

}  // namespace
