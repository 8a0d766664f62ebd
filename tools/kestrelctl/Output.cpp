#include "Output.h"

#include <cstdio>
#include <cwchar>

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

// What is printed may hold names from files and other programs.  A
// character that a terminal would obey instead of show (an escape that
// clears the screen, a line break that fakes a row, a direction override
// that shows a name backwards) is written as its code, \x1B or \u202E, so
// that a listing shows exactly one line per row and what is stored.
// `keepTabs`: the tabs between the columns of a listing are the output's.
std::string Printable(const std::wstring& line, bool keepTabs) {
  std::wstring shown;
  shown.reserve(line.size());
  for (wchar_t c : line) {
    if ((keepTabs && c == L'\t') || !HasControlCharacter(std::wstring(1, c))) {
      shown.push_back(c);
      continue;
    }
    wchar_t code[12];
    std::swprintf(code, sizeof code / sizeof code[0], c < 0x80 ? L"\\x%02X" : L"\\u%04X", static_cast<unsigned>(c));
    shown += code;
  }
  return Utf8(shown);
}

}  // namespace

void PrintData(const std::wstring& line) { std::printf("%s\n", Printable(line, true).c_str()); }

void PrintJson(const nlohmann::json& value) {
  // Replacement instead of an exception: stored names come from files.
  std::printf("%s\n", value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void PrintMessage(const std::wstring& line) { PrintMessage(Printable(line, false)); }

void PrintMessageLines(const std::wstring& text) {
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = text.find(L'\n', from);
    PrintMessage(text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
    if (end == std::wstring::npos) break;
    from = end + 1;
  }
}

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

void MarkUsageError() { Log().usageError = true; }
