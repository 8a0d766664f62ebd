// store check: the settings database read whole for damage on request.  An
// ordinary open checks it only after a run that ended without closing it.
#include "Commands.h"
#include "Output.h"
#include "Session.h"

ExitCode RunStore(Session& session, const Arguments& args) {
  ExitCode code = ExitCode::Done;
  if (!CheckUsage(args, 2, 2, {}, code)) return code;
  if (args.Word(1) != "check") return UsageError("unknown store command '" + args.Word(1) + "'", "store");
  std::string problem;
  if (session.Store().CheckWhole(problem)) {
    PrintMessage("the settings database " + session.Store().Path() + " is sound");
    return ExitCode::Done;
  }
  // Not moved aside here: the file may still hold what the user wants to
  // save, and a running program may have it open.
  PrintMessage("the settings database " + session.Store().Path() + " is damaged: " + problem);
  return ExitCode::BadUsage;
}
