#pragma once
// One entry point per command group; each parses its own words and options.
// kestrelctl has one thread: everything here runs on it.
#include <optional>

#include "Arguments.h"
#include "ExitCode.h"
#include "store/ExchangeFile.h"

class Session;

ExitCode RunDevices(Session& session, const Arguments& args);
ExitCode RunApply(Session& session, const Arguments& args);
ExitCode RunReset(Session& session, const Arguments& args);
ExitCode RunProfiles(Session& session, const Arguments& args);
ExitCode RunProfileFile(Session& session, const Arguments& args);
// profile rules ...: which programs make a profile current.
ExitCode RunProfileRules(Session& session, const Arguments& args);
ExitCode RunKeys(Session& session, const Arguments& args);
ExitCode RunMacros(Session& session, const Arguments& args);
ExitCode RunLight(Session& session, const Arguments& args);
ExitCode RunAction(Session& session, const Arguments& args);
ExitCode RunShow(Session& session, const Arguments& args);
ExitCode RunQuit(Session& session, const Arguments& args);
ExitCode RunStore(Session& session, const Arguments& args);
ExitCode RunWatch(Session& session, const Arguments& args);
ExitCode RunSdk(Session& session, const Arguments& args);
ExitCode RunSession(Session& session, const Arguments& args);

// The id of the software action that key `keyCode` carries in the current
// profile; none when it carries another assignment or none.
std::optional<int> SoftwareActionOfKey(Session& session, int keyCode);

// Asks a running Kestrel to show the store anew; nothing when none runs.
void TellProgramStoreChanged();

// The key assignments of the profile named by word 2 (the current one when
// absent): keys show and profiles show.
ExitCode ShowKeyAssignments(Session& session, const Arguments& args);

// Refuses options the command does not take and a wrong word count.
bool CheckUsage(const Arguments& args, size_t minWords, size_t maxWords, const std::set<std::string>& options,
                ExitCode& code);

// The exit status of an import that stored nothing: Refused when a rule or
// a limit said no, NotFound for a file that went away, BadUsage for a file
// that is no exchange file or a store that could not take it.
ExitCode ImportExitCode(ImportFailure failure);
