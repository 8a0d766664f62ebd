#include "Output.h"

#include <cstdio>

#include "model/NameRules.h"
#include "platform/TextConvert.h"

std::string Utf8(const std::wstring& text) { return platform::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

namespace {

struct RunLog {
  std::vector<std::string> messages;
  bool usageError = false;
};

RunLog& Log() {
  static RunLog log;
  return log;
}

}  // namespace

void PrintData(const std::wstring& line) { std::printf("%s\n", Utf8(line).c_str()); }

void PrintJson(const nlohmann::json& value) {
  // Replacement instead of an exception: stored names come from files.
  std::printf("%s\n", value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void PrintMessage(const std::wstring& line) { PrintMessage(Utf8(line)); }

void PrintMessage(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "kestrelctl: %s\n", line.c_str());
  Log().messages.push_back(line);
}

ExitCode UsageError(const std::string& message, const std::string& command) {
  Log().usageError = true;
  PrintMessage(message);
  PrintMessage("see 'kestrelctl " + (command.empty() ? std::string() : command + " ") + "--help'");
  return ExitCode::BadUsage;
}

ExitCode NotFound(const std::string& what) {
  PrintMessage(what + " not found");
  return ExitCode::NotFound;
}

ExitCode CheckNameCharacters(const std::string& name) {
  if (!HasControlCharacter(Wide(name))) return ExitCode::Done;
  PrintMessage("a name may not hold control characters (line breaks, tabs, escapes); nothing changed");
  return ExitCode::Refused;
}

const std::vector<std::string>& MessagesWritten() { return Log().messages; }
bool UsageErrorWritten() { return Log().usageError; }
