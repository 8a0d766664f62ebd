#pragma once
// One entry point per command group; each parses its own words and options.
#include <optional>

#include "Arguments.h"
#include "ExitCode.h"

class Session;

ExitCode RunDevices(Session& session, const Arguments& args);
ExitCode RunApply(Session& session, const Arguments& args);
ExitCode RunReset(Session& session, const Arguments& args);
ExitCode RunProfiles(Session& session, const Arguments& args);
ExitCode RunProfileFile(Session& session, const Arguments& args);
ExitCode RunKeys(Session& session, const Arguments& args);
ExitCode RunMacros(Session& session, const Arguments& args);
ExitCode RunLight(Session& session, const Arguments& args);
ExitCode RunAction(Session& session, const Arguments& args);
ExitCode RunShow(Session& session, const Arguments& args);
ExitCode RunQuit(Session& session, const Arguments& args);
ExitCode RunStore(Session& session, const Arguments& args);
ExitCode RunSdk(Session& session, const Arguments& args);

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

// Why an import of `path` stored nothing: the file is not a regular file
// (a pipe, a device or a folder, refused without reading), or it is not a
// `kind` file or the store could not take it.
std::string ImportRefusal(const std::string& path, const std::string& kind);
