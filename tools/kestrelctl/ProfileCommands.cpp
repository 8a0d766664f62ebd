// profiles list | add | rename | delete | select, and profile export | import
// (profile rules: ProfileRuleCommands.cpp).
#include <unistd.h>

#include <set>

#include "Commands.h"
#include "Help.h"
#include "MissingTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "StreamFile.h"
#include "app/AppContext.h"
#include "device/DeviceTask.h"
#include "macros/MacroRules.h"
#include "store/ImportReport.h"
#include "store/ProfileFile.h"

namespace {

std::string ProfileWord(const std::string& word) { return "profile " + word; }

ExitCode List(Session& session, const Arguments& args) {
  ProfileRules& rules = session.Profiles();
  const auto profiles = rules.LoadProfiles();
  const int current = session.Store().DbGetCurrentProfile();
  nlohmann::json list = nlohmann::json::array();
  for (const auto& profile : profiles) {
    const std::wstring shown = rules.DisplayName(profile);
    if (args.Json()) {
      list.push_back({{"id", profile.profile},
                      {"name", Utf8(shown)},
                      {"stored_name", Utf8(profile.name)},
                      {"current", profile.profile == current}});
    } else {
      PrintData(std::wstring(profile.profile == current ? L"* " : L"  ") + std::to_wstring(profile.profile) + L"\t" +
                shown);
    }
  }
  if (args.Json()) PrintJson(list);
  return ExitCode::Done;
}

void QueueKeyWrite(Session& session) { session.QueueTask(DeviceTask::WriteKeyAssignments); }

constexpr char kProfilesInterface[] = "org.kestrel.Profiles1";

// profile import through the running window, which names, stores, shows
// and sends the profile; the macros it added are those new in the store.
ExitCode ImportThroughProgram(Session& session, ProgramBus& program, const Arguments& args, const std::string& path) {
  std::set<int> before;
  for (const auto& macro : session.Macros().LoadMacros()) before.insert(macro.macro_id);
  // Counted before the window reads the file: its answer is the new id only.
  const int leftOut = KeysLeftOutOnImport(Wide(path));
  ProgramBus::Answer answer = program.CallWith(kProfilesInterface, "Import", ProgramBus::Absolute(path));
  if (!answer.reply) return ProgramBus::ImportRefusal(answer);
  const int id = ProgramBus::Number(answer);
  nlohmann::json macros = nlohmann::json::array();
  for (const auto& macro : session.Macros().LoadMacros()) {
    if (before.count(macro.macro_id)) continue;
    const std::wstring name = session.Macros().DisplayName(macro);
    PrintMessage(L"added macro " + std::to_wstring(macro.macro_id) + L" " + name);
    macros.push_back({{"id", macro.macro_id}, {"name", Utf8(name)}});
  }
  if (leftOut > 0) PrintMessage(LeftOutMessage(leftOut, LanguageId, [&session](int id) { return session.Text(id); }));
  std::wstring name;
  session.Store().DbGetProfileName(id, name);
  session.Details() = {{"id", id}, {"name", Utf8(name)}, {"macros", macros}};
  if (!args.Json()) PrintData(std::to_wstring(id) + L"\t" + name);
  return program.Took(session, answer);
}

}  // namespace

ExitCode RunProfiles(Session& session, const Arguments& args) {
  const std::string sub = args.Word(1);
  ExitCode code{};
  ProfileRules& rules = session.Profiles();
  rules.LoadProfiles();
  if (sub == "list") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    return List(session, args);
  }
  if (sub == "show") {
    if (!CheckUsage(args, 3, 3, {}, code)) return code;
    return ShowKeyAssignments(session, args);
  }
  if (sub == "add") {
    if (!CheckUsage(args, 2, 3, {}, code)) return code;
    if ((code = CheckNameCharacters(args.Word(2))) != ExitCode::Done) return code;
    int id = 0;
    ProgramBus* program = session.Program();
    ProgramBus::Answer answer;
    if (program) {
      answer = program->CallWith(kProfilesInterface, "Add", args.Word(2));
      if (!answer.reply) return ProgramBus::Refusal(answer, "profiles add");
      id = ProgramBus::Number(answer);
    } else {
      const RuleResult result = rules.AddProfile(Wide(args.Word(2)));
      if (!result.Ok()) return session.Report(result, "profiles add");
      id = result.id;
      // As the profile list does after an addition.
      QueueKeyWrite(session);
    }
    std::wstring name;
    session.Store().DbGetProfileName(id, name);
    session.Details() = {{"id", id}, {"name", Utf8(name)}};
    if (!args.Json()) PrintData(std::to_wstring(id) + L"\t" + name);
    return program ? program->Took(session, answer) : ExitCode::Done;
  }
  if (sub == "rename") {
    if (!CheckUsage(args, 4, 4, {}, code)) return code;
    if ((code = CheckNameCharacters(args.Word(3))) != ExitCode::Done) return code;
    const int id = session.ProfileOf(args.Word(2));
    if (id == 0) return session.NotFound(MissingText::Profile, args.Word(2));
    session.Details() = {{"id", id}};
    std::wstring name;
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kProfilesInterface, "Rename", id, args.Word(3));
      if (!answer.reply) return ProgramBus::Refusal(answer, ProfileWord(args.Word(2)));
      if (session.Store().DbGetProfileName(id, name)) session.Details()["name"] = Utf8(name);
      return program->Took(session, answer);
    }
    const RuleResult result = rules.RenameProfile(id, Wide(args.Word(3)));
    if (result.Ok() && session.Store().DbGetProfileName(id, name)) session.Details()["name"] = Utf8(name);
    return session.Report(result, ProfileWord(args.Word(2)));
  }
  if (sub == "delete") {
    if (!CheckUsage(args, 3, 3, {}, code)) return code;
    const int id = session.ProfileOf(args.Word(2));
    if (id == 0) return session.NotFound(MissingText::Profile, args.Word(2));
    session.Details() = {{"id", id}};
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kProfilesInterface, "Delete", id);
      return answer.reply ? program->Took(session, answer) : ProgramBus::Refusal(answer, ProfileWord(args.Word(2)));
    }
    const RuleResult result = rules.DeleteProfile(id);
    if (result.outcome == RuleOutcome::Refused && result.textId == 0) {
      PrintMessage("the last profile cannot be deleted");
      return ExitCode::Refused;
    }
    if (result.Ok()) QueueKeyWrite(session);
    return session.Report(result, ProfileWord(args.Word(2)));
  }
  if (sub == "select") {
    if (!CheckUsage(args, 3, 3, {}, code)) return code;
    const int id = session.ProfileOf(args.Word(2));
    if (id == 0) return session.NotFound(MissingText::Profile, args.Word(2));
    session.Details() = {{"id", id}};
    // The running window selects it itself, as a click on its list does.
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kProfilesInterface, "Select", id);
      return answer.reply ? program->Took(session, answer) : ProgramBus::Refusal(answer, ProfileWord(args.Word(2)));
    }
    return Session::Report(session.Service().SelectProfile(id, Door::CommandLine));
  }
  return UsageError(sub.empty() ? "profiles needs a subcommand" : "unknown subcommand 'profiles " + sub + "'" + DidYouMean("profiles", sub),
                    "profiles");
}

ExitCode RunProfileFile(Session& session, const Arguments& args) {
  const std::string sub = args.Word(1);
  if (sub == "rules") return RunProfileRules(session, args);
  ExitCode code{};
  ProfileRules& rules = session.Profiles();
  rules.LoadProfiles();
  if (sub == "export") {
    if (!CheckUsage(args, 4, 4, {}, code)) return code;
    if ((code = CheckNameCharacters(args.Word(3))) != ExitCode::Done) return code;
    const int id = session.ProfileOf(args.Word(2));
    if (id == 0) return session.NotFound(MissingText::Profile, args.Word(2));
    const bool toStdout = StreamFile::IsStream(args.Word(3));
    const StreamFile stream("profile.xml");
    const std::string target = toStdout ? stream.Path() : args.Word(3);
    if (ProgramBus* program = session.Program()) {
      // The user named the file on the command line: it is replaced, as
      // kestrelctl does when it writes the file itself.
      const ProgramBus::Answer answer =
          program->CallWith(kProfilesInterface, "ExportFile", id, ProgramBus::Absolute(target), true);
      if (answer.reply) dbus_message_unref(answer.reply);
      if (answer.reply && (!toStdout || stream.CopyToStdout())) return ExitCode::Done;
      PrintMessage(answer.reply ? "cannot write " + args.Word(3) : answer.errorText);
      // A link at the path is refused alike with or without the window.
      const bool refused = !answer.reply && answer.errorName.size() >= 7 &&
                           answer.errorName.compare(answer.errorName.size() - 7, 7, "Refused") == 0;
      return refused ? ExitCode::Refused : ExitCode::BadUsage;
    }
    // Replaced as the running program replaces it, never through a link.
    int error = 0;
    const ServiceResult result =
        session.Service().ExportProfile(id, Wide(target), XmlDocument::Existing::Replace, &error);
    if (result.Ok() && (!toStdout || stream.CopyToStdout())) return ExitCode::Done;
    if (error == ELOOP) {
      PrintMessage(args.Word(3) + " is a symbolic link, which an export never follows");
      return ExitCode::Refused;
    }
    PrintMessage(result.Ok() ? "cannot write " + args.Word(3)
                 : error != 0 ? "cannot write " + args.Word(3) + ": " + SaveErrorWords(error)
                              : Utf8(result.text));
    return ExitCode::BadUsage;
  }
  if (sub == "import") {
    if (!CheckUsage(args, 3, 3, {}, code)) return code;
    const bool fromStdin = StreamFile::IsStream(args.Word(2));
    // Standard input has no file name to name the profile after: it gets
    // the language's profile word.
    const StreamFile stream(Utf8(session.Text(65).empty() ? L"Profile" : session.Text(65)) + ".xml");
    if (fromStdin) {
      const StreamFile::Fill filled = stream.FillFromStdin(kMaxProfileFileBytes);
      if (filled == StreamFile::Fill::TooLarge) {
        PrintMessage(session.Text(ImportLimitText(ImportLimit::FileTooLarge, true)));
        return ExitCode::Refused;
      }
      if (filled != StreamFile::Fill::Done) {
        PrintMessage("standard input cannot be read");
        return ExitCode::BadUsage;
      }
    }
    const std::string path = fromStdin ? stream.Path() : args.Word(2);
    if (::access(path.c_str(), R_OK) != 0) return session.NotFound(MissingText::File, path);
    if (ProgramBus* program = session.Program()) return ImportThroughProgram(session, *program, args, path);
    // Named as the profile list names an imported profile and its macros.
    const ProfileImportAnswer answer = session.Service().ImportProfile(Wide(path), Door::CommandLine);
    const ProfileImport& result = answer.imported;
    const auto text = [&session](int id) { return session.Text(id); };
    if (!answer.result.Ok()) {
      if (answer.result.outcome == ServiceOutcome::StoreFailed || !fromStdin) {
        PrintMessageLines(answer.result.text);
      } else {
        PrintMessageLines(ProfileImportMessage(L"standard input", result, text, LanguageId));
      }
      return answer.result.outcome == ServiceOutcome::StoreFailed ? ExitCode::BadUsage
                                                                   : ImportExitCode(result.refusal.failure);
    }
    nlohmann::json macros = nlohmann::json::array();
    for (const auto& macro : result.macros) {
      PrintMessage(L"added macro " + std::to_wstring(macro.macro_id) + L" " + macro.name);
      macros.push_back({{"id", macro.macro_id}, {"name", Utf8(macro.name)}});
    }
    if (result.leftOut > 0) {
      PrintMessage(LeftOutMessage(result.leftOut, LanguageId, text));
    }
    session.Details() = {{"id", result.profile}, {"name", Utf8(result.name)}, {"macros", macros}};
    if (!args.Json()) PrintData(std::to_wstring(result.profile) + L"\t" + result.name);
    return ExitCode::Done;
  }
  return UsageError(sub.empty() ? "profile needs export or import" : "unknown subcommand 'profile " + sub + "'" + DidYouMean("profile", sub),
                    "profile");
}
