// kestrelctl profile rules: which programs activate which profile, as a
// user scripts it, on a temporary home of its own.
#include <gtest/gtest.h>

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

}  // namespace
