// session show|set: what the keyboard shows while the computer sleeps,
// shuts down, is locked or idle.  The choices are stored; a running window
// follows them when told the store changed, as for any change of this tool.
#include <string>

#include "Commands.h"
#include "Output.h"
#include "Session.h"
#include "lighting/SessionLightStore.h"

namespace {

constexpr char kUsage[] = "session set suspend|shutdown|lock keep|dim|off|mode:N, or session set idle MINUTES";

bool ModeOffered(Session& session, int mode) {
  for (const LightModeEntry& entry : session.Features().light_modes) {
    if (entry.mode == mode) return true;
  }
  return false;
}

ExitCode Show(Session& session, const Arguments& args) {
  const SessionLightChoices choices = LoadSessionLightChoices(session.Store());
  if (args.Json()) {
    PrintJson({{"suspend", SessionLightWord(choices.suspend)},
               {"shutdown", SessionLightWord(choices.shutdown)},
               {"lock", SessionLightWord(choices.lock)},
               {"idle_minutes", choices.idleMinutes}});
    return ExitCode::Done;
  }
  PrintData(Wide("suspend: " + SessionLightWord(choices.suspend)));
  PrintData(Wide("shutdown: " + SessionLightWord(choices.shutdown)));
  PrintData(Wide("lock: " + SessionLightWord(choices.lock)));
  PrintData(Wide("idle: " + (choices.idleMinutes > 0 ? std::to_string(choices.idleMinutes) + " min" : "off")));
  return ExitCode::Done;
}

ExitCode Set(Session& session, const Arguments& args) {
  SessionLightChoices choices = LoadSessionLightChoices(session.Store());
  const std::string event = args.Word(2);
  const std::string value = args.Word(3);
  if (event == "idle") {
    const auto minutes = value == "off" ? std::optional<int>(0) : ParseNumber(value);
    if (!minutes || *minutes < 0 || *minutes > SessionLightChoices::kMaxIdleMinutes) {
      return UsageError("idle needs minutes from 1 to 60, or 0 or off for never", "session");
    }
    choices.idleMinutes = *minutes;
  } else {
    SessionLightSetting* setting = event == "suspend"    ? &choices.suspend
                                   : event == "shutdown" ? &choices.shutdown
                                   : event == "lock"     ? &choices.lock
                                                         : nullptr;
    if (!setting) return UsageError(std::string("unknown session event '") + event + "'; " + kUsage, "session");
    const auto parsed = ParseSessionLightWord(value);
    if (!parsed) return UsageError("'" + value + "' is not keep, dim, off or mode:N", "session");
    if (parsed->choice == SessionLightChoice::Mode && !ModeOffered(session, parsed->mode)) {
      return NotFound("light mode " + std::to_string(parsed->mode));
    }
    *setting = *parsed;
  }
  if (!SaveSessionLightChoices(session.Store(), choices)) {
    PrintMessage("the choice could not be stored");
    return ExitCode::BadUsage;
  }
  session.Details()["session"] = {{"event", event}, {"value", event == "idle" ? std::to_string(choices.idleMinutes) : value}};
  return ExitCode::Done;
}

}  // namespace

ExitCode RunSession(Session& session, const Arguments& args) {
  ExitCode code = ExitCode::Done;
  const std::string sub = args.Word(1);
  if (sub == "show") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    return Show(session, args);
  }
  if (sub == "set") {
    if (!CheckUsage(args, 4, 4, {}, code)) return code;
    return Set(session, args);
  }
  if (sub.empty()) return UsageError("session needs show or set", "session");
  return UsageError("unknown session command '" + sub + "'", "session");
}
