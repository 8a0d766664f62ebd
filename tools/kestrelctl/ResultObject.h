#pragma once
// The one JSON object `--json` prints on stdout after a command that
// changes settings or sends them to the keyboard, whatever its outcome:
//
//   {"ok": true, "exit_code": 0, "command": "profiles add",
//    "reason": null, "stored": true, "sent": false,
//    "delivery": "not_connected", "messages": [...], "id": 4, "name": "Games"}
//
// "reason" names a non-zero exit code: "usage" or "store" (1), "not_found"
// (2), "no_keyboard" or "not_taken" (3), "rule" (4).  "stored": the change
// is in the settings (also when the keyboard did not take it); apply,
// reset and light scheme store nothing.  "sent": every write reached the
// keyboard.  "delivery": "sent", "none" (nothing to send), "not_connected",
// "not_accessible" or "not_taken".  The command's own fields follow.
// kestrelctl has one thread: everything here runs on it.
#include <nlohmann/json.hpp>
#include <string>

#include "ExitCode.h"

class Session;

// `session` is null when the tool could not open its settings.
nlohmann::json ResultObject(const std::string& command, ExitCode code, const Session* session);
