#pragma once
// The help texts: one per subcommand, and the overview.
// kestrelctl has one thread: everything here runs on it.
#include <string>

// Prints the help of "group sub", of every subcommand of "group", or the
// overview when `group` is empty.  False when no such command exists.
bool PrintHelp(const std::string& group, const std::string& sub);

// " (did you mean 'kestrelctl keys set'?)" for a mistyped command word:
// `group` empty for the command itself, else the subcommand of `group`.
// Empty when nothing known is close enough.
std::string DidYouMean(const std::string& group, const std::string& word);

// Whether "group sub" (or "group sub action", as "profile rules add")
// changes settings or sends them to the keyboard: with --json it then
// prints one result object (ResultObject.h).
bool PrintsResultObject(const std::string& group, const std::string& sub, const std::string& action = "");

// The command's name in its result object: "apply", "keys set",
// "profile rules add".
std::string ResultCommandName(const std::string& group, const std::string& sub, const std::string& action);
