#pragma once
// Where kestrelctl's words go: data (listings, JSON) to stdout, messages
// to stderr, both as UTF-8 lines.  Text lines show control characters and
// direction marks as their codes (\x1B, \u202E), never raw.
// kestrelctl has one thread: everything here runs on it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ExitCode.h"

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);

void PrintData(const std::wstring& line);
void PrintJson(const nlohmann::json& value);
void PrintMessage(const std::wstring& line);
void PrintMessage(const std::string& line);
// A message of several lines (a line break ends each), each its own
// "kestrelctl: " line.
void PrintMessageLines(const std::wstring& text);

// A usage error: the message, a pointer to --help, exit code 1.
ExitCode UsageError(const std::string& message, const std::string& command);
ExitCode NotFound(const std::string& what);
// A name given on the command line that holds a control character: the
// message and the refusal's exit code.  Done when the name is fine.
ExitCode CheckNameCharacters(const std::string& name);

// Every message this run wrote to stderr (without the "kestrelctl: "
// prefix), in order, and whether one was a usage error: the --json result
// object repeats them and tells a usage error from a store that refused.
const std::vector<std::string>& MessagesWritten();
bool UsageErrorWritten();
// Counts what was said as a usage error (a value out of its range) for
// the --json result, without the pointer to --help.
void MarkUsageError();
