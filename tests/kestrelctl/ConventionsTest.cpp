// kestrelctl's words as people and scripts write them: bare digits are the
// digit keys, codes are hexadecimal, "-" is a standard stream, mistyped
// commands get a suggestion, names with control characters are refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "CtlRunner.h"
#include "HeldDatabase.h"
#include "app/StartupChoices.h"
#include "model/OutsideMessages.h"
#include "platform/InstanceLock.h"
#include "platform/TextConvert.h"

namespace {

using nlohmann::json;

class KestrelCtlConventions : public ::testing::Test {
 protected:
  CtlResult Run(const std::vector<std::string>& args) { return m_runner.Run(args); }

  // The assignment the current profile holds for `keyCode` (null when none).
  json Assignment(int keyCode) {
    const CtlResult shown = Run({"keys", "show", "--json"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    const json listed = json::parse(shown.out);
    for (const auto& key : listed["keys"]) {
      if (key["key_code"] == keyCode) return key;
    }
    return nullptr;
  }

  CtlRunner m_runner;
};

TEST_F(KestrelCtlConventions, KeyWordsNameKeysAndHexWordsNameCodes) {
  const struct {
    const char* word;
    int keyCode;
  } cases[] = {
      {"1", 0x1E},     // the digit key, not key code 1
      {"0", 0x27},
      {"4", 0x21},     // not A, whose code is 4
      {"0x04", 0x04},  // a code is written in hex
      {"a", 0x04},
      {"esc", 0x29},
  };
  for (const auto& c : cases) {
    const CtlResult set = Run({"keys", "set", c.word, "mute"});
    EXPECT_EQ(set.code, 0) << c.word << ": " << set.err;
    const json assigned = Assignment(c.keyCode);
    ASSERT_FALSE(assigned.is_null()) << c.word;
    EXPECT_EQ(assigned["value"], 0x7F) << c.word;
    Run({"keys", "restore", c.word});
  }
  EXPECT_EQ(Run({"keys", "set", "30", "mute"}).code, 2) << "decimal numbers are no key codes";
}

TEST_F(KestrelCtlConventions, FunctionWordsIncludeDigitsKeypadAndHexCodes) {
  const struct {
    const char* word;
    int code;
  } cases[] = {
      {"1", 0x1E}, {"kp1", 0x59}, {"KP0", 0x62}, {"kp.", 0x63}, {"kpenter", 0x58},
      {"0x7F", 0x7F}, {"mute", 0x7F}, {"F5", 0x3E},
  };
  for (const auto& c : cases) {
    const CtlResult set = Run({"keys", "set", "a", c.word});
    EXPECT_EQ(set.code, 0) << c.word << ": " << set.err;
    const json assigned = Assignment(0x04);
    ASSERT_FALSE(assigned.is_null()) << c.word;
    EXPECT_EQ(assigned["value"], c.code) << c.word;
  }
  // The words `keys names` offers name one function each, and a spread of
  // them (every tenth, covering keys, keypad and icon entries) is accepted
  // back as that function.
  const CtlResult names = Run({"keys", "names", "--json"});
  ASSERT_EQ(names.code, 0) << names.err;
  const json listed = json::parse(names.out);
  ASSERT_EQ(listed["keys"].size(), 87u);
  std::set<std::string> seen;
  for (const auto& function : listed["functions"]) {
    EXPECT_TRUE(seen.insert(function["name"].get<std::string>()).second) << function["name"];
  }
  for (std::size_t i = 0; i < listed["functions"].size(); i += 10) {
    const json& function = listed["functions"][i];
    const std::string word = function["name"];
    ASSERT_EQ(Run({"keys", "set", "b", word}).code, 0) << word;
    EXPECT_EQ(Assignment(0x05)["value"], function["code"]) << word;
  }
}

TEST_F(KestrelCtlConventions, DashIsStandardInputAndOutput) {
  ASSERT_EQ(Run({"keys", "set", "a", "mute"}).code, 0);
  const CtlResult exported = m_runner.RunWithInput({"profile", "export", "1", "-"}, "");
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out.rfind("<?xml", 0), 0u) << exported.out;
  EXPECT_FALSE(std::filesystem::exists(m_runner.Home() + "/-")) << "a file named '-' was written";

  const CtlResult imported = m_runner.RunWithInput({"profile", "import", "-"}, exported.out);
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_NE(imported.out.find("\tProfile"), std::string::npos) << imported.out;
  // The imported profile is current and carries the exported assignment.
  EXPECT_EQ(Assignment(0x04)["value"], 0x7F);
  const CtlResult shown = Run({"profiles", "show", "1", "--json"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(json::parse(shown.out)["keys"][0]["key_code"], 0x04);
}

// An export to a named pipe, a folder or a missing folder ends at once
// with the reason; nothing takes the place of what was named.
TEST_F(KestrelCtlConventions, ExportsRefuseWhatIsNoFileAndSayWhy) {
  const std::string pipe = m_runner.Home() + "/pipe.xml";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(Run({"macros", "add", "Mine"}).code, 0);
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"profile", "export", "1", pipe}, "not a regular file"},
      {{"macros", "export", "1", pipe}, "not a regular file"},
      {{"profile", "export", "1", m_runner.Home()}, "Is a directory"},
      {{"macros", "export", "1", m_runner.Home() + "/no/such.xml"}, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[3]);
    // Run apart, so that an export that blocks on the pipe fails the test
    // (a reader then frees it) instead of hanging it.
    auto run = std::async(std::launch::async, [&] { return Run(c.args); });
    if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the export blocked";
      const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
      run.wait();
      if (reader >= 0) ::close(reader);
      continue;
    }
    const CtlResult result = run.get();
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// While another program holds the settings file, requests to the running
// program still reach it: quit needs no settings.
TEST_F(KestrelCtlConventions, QuitReachesTheProgramWhileTheStoreIsHeld) {
  ASSERT_EQ(Run({"profiles", "list"}).code, 0);
  std::string database;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::ToUtf8(m_runner.UserDataFolder()) + "db")) {
    if (entry.path().string().ends_with("_data_v1.db")) database = entry.path().string();
  }
  ASSERT_FALSE(database.empty());
  // A runtime folder of this test's own, for the program's channel.
  std::string runtime = m_runner.Home() + "/run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string before = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  {
    HeldDatabase other(database, "DELETE");
    ASSERT_TRUE(other.Held());
    std::wstring name = ReadDeviceName(platform::FromUtf8(KESTREL_RUNTIME_DIR "/config.xml"));
    if (name.empty()) name = L"Kestrel";
    platform::InstanceLock running(name, m_runner.UserDataFolder());
    ASSERT_TRUE(running.HoldsLock());
    std::atomic<int> quits{0};
    ASSERT_TRUE(running.StartListening([&](const platform::InstanceRequest& request) {
      if (request.message == OutsideMessage::ShutdownRequest) ++quits;
    }));
    const CtlResult quit = Run({"quit"});
    EXPECT_EQ(quit.code, 0) << quit.err;
    EXPECT_EQ(quits.load(), 1);
  }
  saved ? ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

// A settings file held by another program is read, and a change is
// refused with the reason instead of being lost.
TEST_F(KestrelCtlConventions, AHeldStoreIsReadAndAChangeIsRefusedWithTheReason) {
  ASSERT_EQ(Run({"profiles", "add", "Mine"}).code, 0);
  std::string database;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::ToUtf8(m_runner.UserDataFolder()) + "db")) {
    if (entry.path().string().ends_with("_data_v1.db")) database = entry.path().string();
  }
  ASSERT_FALSE(database.empty());
  HeldDatabase other(database);
  ASSERT_TRUE(other.Held());
  const CtlResult listed = Run({"profiles", "list"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("Mine"), std::string::npos) << listed.out;
  const CtlResult added = Run({"profiles", "add", "Lost"});
  EXPECT_NE(added.code, 0);
  EXPECT_NE(added.err.find("another program holds it"), std::string::npos) << added.err;
  other.Release();
  EXPECT_EQ(Run({"profiles", "add", "Kept"}).code, 0);
  EXPECT_EQ(Run({"profiles", "list"}).out.find("Lost"), std::string::npos);
}

TEST_F(KestrelCtlConventions, LightShowReadsBackWhatWasSet) {
  const struct {
    std::vector<std::vector<std::string>> commands;
    json expected;  // the whole object light show prints
  } cases[] = {
      {{{"light", "set", "Breathing", "--brightness", "2", "--speed", "1", "--color", "12AB34", "--colorful", "off",
         "--preset", "3"}},
       {{"mode", 2}, {"name", "Breathing"}, {"brightness", 2}, {"speed", 1}, {"color", "12AB34"},
        {"colorful", "off"}, {"preset", 3}}},
      {{{"light", "set", "Wave", "--direction", "right", "--brightness", "4"}},
       {{"mode", 3}, {"name", "Wave"}, {"brightness", 4}, {"speed", 3}, {"direction", "right"},
        {"colorful", "on"}}},
      {{{"light", "set", "Custom"}, {"light", "keys", "A=FF0000", "esc=00FF7F"}},
       {{"mode", 14}, {"name", "Custom"}, {"brightness", 4}, {"keys", {{"A", "FF0000"}, {"Esc", "00FF7F"}}}}},
  };
  for (const auto& c : cases) {
    for (const auto& command : c.commands) ASSERT_EQ(Run(command).code, 0) << command[2];
    const CtlResult shown = Run({"light", "show", "--json"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(json::parse(shown.out), c.expected) << shown.out;
  }
}

TEST_F(KestrelCtlConventions, VersionSuggestionsAndControlCharacters) {
  const CtlResult version = Run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("kestrelctl ", 0), 0u) << version.out;

  const struct {
    std::vector<std::string> args;
    const char* suggestion;
  } typos[] = {
      {{"profil", "list"}, "did you mean 'kestrelctl profile'"},
      {{"makros", "list"}, "did you mean 'kestrelctl macros'"},
      {{"keys", "sett", "a", "b"}, "did you mean 'kestrelctl keys set'"},
      {{"light", "mode"}, "did you mean 'kestrelctl light modes'"},
  };
  for (const auto& typo : typos) {
    const CtlResult result = Run(typo.args);
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find(typo.suggestion), std::string::npos) << result.err;
  }
  EXPECT_EQ(Run({"xyzzy"}).err.find("did you mean"), std::string::npos);

  for (const char* name : {"a\tb", "line\nbreak", "esc\x1b[31m"}) {
    const CtlResult added = Run({"profiles", "add", name});
    EXPECT_EQ(added.code, 4) << name;
    EXPECT_NE(added.err.find("control characters"), std::string::npos) << added.err;
  }
  const CtlResult list = Run({"profiles", "list", "--json"});
  EXPECT_EQ(json::parse(list.out).size(), 3u) << "nothing was added";
}

}  // namespace
