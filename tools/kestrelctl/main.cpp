// kestrelctl: the keyboard's settings from the command line, with the same
// database, rules and protocol as the program's pages.
#include <clocale>
#include <cstdio>
#include <map>
#include <set>

#include "Arguments.h"
#include "Commands.h"
#include "Help.h"
#include "Output.h"
#include "ResultObject.h"
#include "Session.h"
#include "app/service/StoreRefusal.h"

namespace {

using Runner = ExitCode (*)(Session&, const Arguments&);

const std::map<std::string, Runner>& Groups() {
  static const std::map<std::string, Runner> groups = {
      {"devices", RunDevices}, {"apply", RunApply},   {"reset", RunReset},   {"profiles", RunProfiles},
      {"profile", RunProfileFile}, {"keys", RunKeys}, {"macros", RunMacros}, {"light", RunLight},
      {"action", RunAction},   {"show", RunShow},     {"quit", RunQuit},
      {"store", RunStore},      {"watch", RunWatch},     {"sdk", RunSdk},
      {"session", RunSession},
  };
  return groups;
}

int Main(int argc, char** argv) {
  Arguments args;
  std::string error;
  if (!args.Parse(argc, argv, error)) return ToInt(UsageError(error, ""));
  if (args.Version()) {
    std::printf("kestrelctl %s\n", KESTREL_VERSION);
    return ToInt(ExitCode::Done);
  }
  const std::string group = args.Word(0);
  if (group.empty() || group == "help") {
    if (!args.Help() && group.empty()) PrintMessage("a command is needed");
    PrintHelp("", "");
    return ToInt(args.Help() || group == "help" ? ExitCode::Done : ExitCode::BadUsage);
  }
  const auto found = Groups().find(group);
  if (found == Groups().end()) {
    return ToInt(UsageError("unknown command '" + group + "'" + DidYouMean("", group), ""));
  }
  if (args.Help()) {
    if (!PrintHelp(group, args.Word(1)) && !PrintHelp(group, "")) return ToInt(ExitCode::BadUsage);
    return ToInt(ExitCode::Done);
  }

  int language = 0;
  if (const auto lang = args.Option("lang")) {
    const auto id = ParseNumber(*lang);
    if (!id || *id <= 0) return ToInt(UsageError("--lang needs a language id such as 1033", ""));
    language = *id;
  }
  // With --json a changing command prints its result object on every way out.
  const bool resultObject = args.Json() && PrintsResultObject(group, args.Word(1), args.Word(2));
  const std::string command = ResultCommandName(group, args.Word(1), args.Word(2));
  Session session;
  const bool withStore = group != "quit" && group != "show";
  if (!session.Open(language, withStore)) {
    if (resultObject) PrintJson(ResultObject(command, ExitCode::BadUsage, nullptr));
    return ToInt(ExitCode::BadUsage);
  }
  // Listings and requests to the program change nothing it shows.
  static const std::set<std::string> readOnly = {"devices", "apply", "action", "show", "quit", "store", "watch"};
  const bool listing = args.Word(1) == "list" || args.Word(1) == "show" || args.Word(1) == "export" ||
                       args.Word(1) == "status" || (args.Word(1) == "rules" && args.Word(2) == "list");
  // A file held by another program (or read-only, or newer) is read but
  // not changed: a change is refused with the reason rather than lost.
  if (withStore && !readOnly.count(group) && !listing && !session.Store().IsWritable()) {
    const StoreCondition condition = session.Store().Condition();
    if (condition.trouble == StoreTrouble::InUse) {
      std::string why = condition.reason.empty() ? "" : " (" + condition.reason + ")";
      why += "; another program holds it: try again once it has let go";
      PrintMessage("could not store: the settings database " + session.Store().Path() + " cannot be changed now" + why);
    } else {
      // In the core's words, as the running window says it.
      PrintMessage("could not store: " + Utf8(StoreWritable(session.Store(), session.Service().Texts()).text));
    }
    if (resultObject) PrintJson(ResultObject(command, ExitCode::BadUsage, nullptr));
    return ToInt(ExitCode::BadUsage);
  }
  const ExitCode code = found->second(session, args);
  // A change that was stored but did not reach the keyboard is reported
  // after the command's own result, which it replaces only when that was
  // success.
  const ExitCode delivery = session.ReportDelivery();
  if (code == ExitCode::Done && !readOnly.count(group) && !listing && !session.ChangedByProgram()) {
    TellProgramStoreChanged();
  }
  const ExitCode result = code == ExitCode::Done ? delivery : code;
  if (resultObject) PrintJson(ResultObject(command, result, &session));
  return ToInt(result);
}

}  // namespace

int main(int argc, char** argv) {
  // The locale's code set decides how 8-bit language and XML files read.
  std::setlocale(LC_CTYPE, "");
  return Main(argc, argv);
}
