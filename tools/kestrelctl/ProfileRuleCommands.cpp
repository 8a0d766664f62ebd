// profile rules list | add | remove | on | off | default: which programs
// make a profile current when their window comes to the front.  The rules
// are ActivationRules', as in the window's "Activates for..." dialog.  While
// the window runs it makes the change itself (it is then the one writer of
// the store), shows it in its dialog and follows the program in front.
#include "Commands.h"
#include "MissingTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "store/ActivationRules.h"

namespace {

constexpr char kProfilesInterface[] = "org.kestrel.Profiles1";

std::string ProfileWord(const std::string& word) { return "profile " + word; }

ExitCode List(Session& session, ActivationRules& rules, const Arguments& args) {
  int only = 0;
  if (!args.Word(3).empty()) {
    only = session.ProfileOf(args.Word(3));
    if (only == 0) return session.NotFound(MissingText::Profile, args.Word(3));
  }
  const int fallback = rules.DefaultProfile();
  nlohmann::json list = nlohmann::json::array();
  for (const ActivationRule& rule : only ? rules.ListOf(only) : rules.List()) {
    if (args.Json()) {
      list.push_back({{"profile", rule.profile}, {"program", Utf8(rule.application)}, {"enabled", rule.enabled}});
    } else {
      PrintData(std::to_wstring(rule.profile) + L"\t" + rule.application + (rule.enabled ? L"" : L"\toff"));
    }
  }
  if (args.Json()) {
    PrintJson({{"rules", list}, {"default", fallback == 0 ? nlohmann::json(nullptr) : nlohmann::json(fallback)}});
  } else if (fallback != 0 && (only == 0 || only == fallback)) {
    PrintData(std::to_wstring(fallback) + L"\t*");
  }
  return ExitCode::Done;
}

// A change the running window took or refused, said as the tool says the
// same result of its own (Session::Report): a missing rule or profile is
// "<what>: not found" here.
ExitCode ByProgram(Session& session, ProgramBus& program, ProgramBus::Answer& answer, const std::string& what) {
  if (answer.reply) return program.Took(session, answer);
  const std::string& name = answer.errorName;
  if (name.substr(name.rfind('.') + 1).rfind("NoSuch", 0) == 0) {
    PrintMessage(what + ": not found");
    return ExitCode::NotFound;
  }
  return ProgramBus::Refusal(answer, what);
}

}  // namespace

ExitCode RunProfileRules(Session& session, const Arguments& args) {
  const std::string sub = args.Word(2);
  ExitCode code{};
  ActivationRules rules(session.Store());
  if (sub == "list") {
    if (!CheckUsage(args, 3, 4, {}, code)) return code;
    return List(session, rules, args);
  }
  if (sub == "default") {
    if (!CheckUsage(args, 4, 4, {}, code)) return code;
    int id = 0;
    if (args.Word(3) != "none") {
      id = session.ProfileOf(args.Word(3));
      if (id == 0) return session.NotFound(MissingText::Profile, args.Word(3));
    }
    session.Details() = {{"id", id == 0 ? nlohmann::json(nullptr) : nlohmann::json(id)}};
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kProfilesInterface, "SetDefault", id);
      return ByProgram(session, *program, answer, ProfileWord(args.Word(3)));
    }
    return session.Report(rules.SetDefaultProfile(id), ProfileWord(args.Word(3)));
  }
  if (sub == "add" || sub == "remove" || sub == "on" || sub == "off") {
    if (!CheckUsage(args, 5, 5, {}, code)) return code;
    const int id = session.ProfileOf(args.Word(3));
    if (id == 0) return session.NotFound(MissingText::Profile, args.Word(3));
    const std::wstring program = Wide(args.Word(4));
    session.Details() = {{"id", id}, {"program", args.Word(4)}};
    const std::string what = "rule " + args.Word(3) + " " + args.Word(4);
    if (ProgramBus* window = session.Program()) {
      ProgramBus::Answer answer;
      if (sub == "add") {
        answer = window->CallWith(kProfilesInterface, "AddRule", id, args.Word(4));
      } else if (sub == "remove") {
        answer = window->CallWith(kProfilesInterface, "RemoveRule", id, args.Word(4));
      } else {
        answer = window->CallWith(kProfilesInterface, "SetRuleEnabled", id, args.Word(4), sub == "on");
      }
      return ByProgram(session, *window, answer, what);
    }
    RuleResult result;
    if (sub == "add") {
      result = rules.Add(id, program);
    } else if (sub == "remove") {
      result = rules.Remove(id, program);
    } else {
      result = rules.SetEnabled(id, program, sub == "on");
    }
    return session.Report(result, what);
  }
  return UsageError(sub.empty() ? "profile rules needs list, add, remove, on, off or default"
                                : "unknown subcommand 'profile rules " + sub + "'",
                    "profile rules");
}
