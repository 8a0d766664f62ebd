// The manual page and `kestrelctl --help` list the same commands: a command
// added to the tool without a word in the manual (or one the manual keeps
// after the tool dropped it) fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "CtlRunner.h"

namespace {

bool IsCommandWord(const std::string& word) { return std::regex_match(word, std::regex("[a-z][a-z-]*")); }

// "  keys set KEY FUNCTION" -> "keys set": the lower-case words before the
// first argument or option of each line under "commands:".
std::set<std::string> HelpCommands(const std::string& help) {
  std::set<std::string> commands;
  std::istringstream lines(help);
  std::string line;
  bool inCommands = false;
  while (std::getline(lines, line)) {
    if (line == "commands:") {
      inCommands = true;
      continue;
    }
    if (!inCommands) continue;
    if (line.empty()) break;
    std::istringstream words(line);
    std::string word, command;
    while (words >> word && IsCommandWord(word)) command += (command.empty() ? "" : " ") + word;
    if (!command.empty()) commands.insert(command);
  }
  return commands;
}

// The entries of the COMMANDS section: ".B devices", ".BI action \" KEYCODE\""
// and groups written ".BR \"profiles list\" | show | add".
std::set<std::string> ManualCommands(const std::string& manual) {
  std::set<std::string> commands;
  std::istringstream lines(manual);
  std::string line;
  bool inCommands = false, afterTag = false;
  while (std::getline(lines, line)) {
    if (line.rfind(".SH", 0) == 0) {
      inCommands = line == ".SH COMMANDS";
      continue;
    }
    if (!inCommands) continue;
    if (line == ".TP") {
      afterTag = true;
      continue;
    }
    if (!afterTag) continue;
    afterTag = false;
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    std::smatch group;
    if (std::regex_match(line, group, std::regex(R"re(\.BR "([a-z-]+) ([a-z-]+)"(.*))re"))) {
      commands.insert(group[1].str() + " " + group[2].str());
      std::istringstream rest(group[3].str());
      std::string word;
      while (rest >> word) {
        if (IsCommandWord(word)) commands.insert(group[1].str() + " " + word);
      }
      continue;
    }
    std::istringstream words(line.substr(line.find(' ') + 1));
    std::string word, command;
    while (words >> word && IsCommandWord(word)) command += (command.empty() ? "" : " ") + word;
    if (!command.empty()) commands.insert(command);
  }
  return commands;
}

std::string Join(const std::set<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += "\n  " + word;
  return joined;
}

TEST(KestrelCtlManual, NamesTheCommandsTheHelpLists) {
  CtlRunner runner;
  const CtlResult help = runner.Run({"--help"});
  ASSERT_EQ(help.code, 0) << help.err;
  const std::set<std::string> helpCommands = HelpCommands(help.out);
  ASSERT_TRUE(helpCommands.count("devices") && helpCommands.count("store check")) << help.out;

  std::ifstream file(KESTREL_SOURCE_DIR "/packaging/man/kestrelctl.1");
  ASSERT_TRUE(file) << "packaging/man/kestrelctl.1";
  std::ostringstream manual;
  manual << file.rdbuf();
  const std::set<std::string> manualCommands = ManualCommands(manual.str());

  std::set<std::string> onlyInHelp, onlyInManual;
  for (const std::string& command : helpCommands) {
    if (!manualCommands.count(command)) onlyInHelp.insert(command);
  }
  for (const std::string& command : manualCommands) {
    if (!helpCommands.count(command)) onlyInManual.insert(command);
  }
  EXPECT_TRUE(onlyInHelp.empty()) << "listed by --help, missing from the manual:" << Join(onlyInHelp);
  EXPECT_TRUE(onlyInManual.empty()) << "in the manual, unknown to --help:" << Join(onlyInManual);
}

}  // namespace
