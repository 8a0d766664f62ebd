// macros list | show | add | rename | copy | delete | import | export | set-playback.
#include <unistd.h>

#include <map>

#include "Commands.h"
#include "Help.h"
#include "MissingTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "StreamFile.h"
#include "device/DeviceTask.h"
#include "store/ImportReport.h"
#include "store/MacroFile.h"

namespace {

const char* DelayWord(int type) {
  switch (type) {
    case DelayType::None:
      return "none";
    case DelayType::Fixed:
      return "fixed";
    default:
      return "recorded";
  }
}

nlohmann::json MacroJson(Session& session, const Macro& macro) {
  return {{"id", macro.macro_id},
          {"name", Utf8(session.Macros().DisplayName(macro))},
          {"play_times", macro.play_times},
          {"delay", DelayWord(macro.delay_type)},
          {"delay_ms", macro.delay_time},
          {"key_events", session.Store().DbCountMacroKeyEvents(macro.macro_id)}};
}

ExitCode List(Session& session, const Arguments& args) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& macro : session.Macros().LoadMacros()) {
    if (args.Json()) {
      list.push_back(MacroJson(session, macro));
      continue;
    }
    std::wstring delay = Wide(DelayWord(macro.delay_type));
    if (macro.delay_type == DelayType::Fixed) delay += L":" + std::to_wstring(macro.delay_time);
    PrintData(std::to_wstring(macro.macro_id) + L"\t" + session.Macros().DisplayName(macro) + L"\t" +
              std::to_wstring(macro.play_times) + L"x\t" + delay + L"\t" +
              std::to_wstring(session.Store().DbCountMacroKeyEvents(macro.macro_id)) + L" key events");
  }
  if (args.Json()) PrintJson(list);
  return ExitCode::Done;
}

bool FindMacro(Session& session, const std::string& word, Macro& macro) {
  const auto id = ParseNumber(word);
  return id && *id > 0 && session.Store().DbGetMacro(*id, macro);
}

ExitCode Show(Session& session, const Arguments& args, const Macro& macro) {
  std::vector<MacroEvent> events;
  session.Store().DbListMacroEvents(macro.macro_id, events);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : events) {
    list.push_back({{"index", e.record_index}, {"type", e.type}, {"value", e.value}, {"delay_ms", e.delay_time},
                    {"description", Utf8(e.desc)}});
  }
  if (args.Json()) {
    nlohmann::json item = MacroJson(session, macro);
    item["events"] = list;
    PrintJson(item);
    return ExitCode::Done;
  }
  PrintData(std::to_wstring(macro.macro_id) + L"\t" + session.Macros().DisplayName(macro) + L"\t" +
            std::to_wstring(macro.play_times) + L"x\t" + Wide(DelayWord(macro.delay_type)));
  for (const auto& e : events) {
    PrintData(L"  " + std::to_wstring(e.record_index) + L"\ttype " + std::to_wstring(e.type) + L"\tvalue " +
              std::to_wstring(e.value) + L"\t" + std::to_wstring(e.delay_time) + L" ms\t" + e.desc);
  }
  return ExitCode::Done;
}

// "recorded", "none", "fixed" or "fixed:MS".
bool ParseDelay(const std::string& text, int& type, int& milliseconds) {
  if (text == "recorded") {
    type = DelayType::Recorded;
  } else if (text == "none") {
    type = DelayType::None;
  } else if (text.rfind("fixed", 0) == 0) {
    type = DelayType::Fixed;
    if (text.size() > 5) {
      if (text[5] != ':') return false;
      const auto ms = ParseNumber(text.substr(6));
      if (!ms || *ms < 0 || *ms > kMaxRecordedDelay) return false;
      milliseconds = *ms;
    }
  } else {
    return false;
  }
  return true;
}

constexpr char kMacrosInterface[] = "org.kestrel.Macros1";

// The keyboard holds the macros of the keys that play them.
void QueueKeyWrite(Session& session) { session.QueueTask(DeviceTask::WriteKeyAssignments); }

}  // namespace

ExitCode RunMacros(Session& session, const Arguments& args) {
  const std::string sub = args.Word(1);
  ExitCode code{};
  MacroRules& rules = session.Macros();
  const std::string what = "macro " + args.Word(2);
  Macro macro;
  if (sub == "list") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    return List(session, args);
  }
  if (sub == "add") {
    if (!CheckUsage(args, 2, 3, {}, code)) return code;
    if ((code = CheckNameCharacters(args.Word(2))) != ExitCode::Done) return code;
    ProgramBus* program = session.Program();
    ProgramBus::Answer answer;
    int id = 0;
    if (program) {
      answer = program->CallWith(kMacrosInterface, "Add", args.Word(2));
      if (!answer.reply) return ProgramBus::Refusal(answer, "macros add");
      id = ProgramBus::Number(answer);
    } else {
      const RuleResult result = rules.AddMacro(Wide(args.Word(2)));
      if (!result.Ok()) return session.Report(result, "macros add");
      id = result.id;
    }
    session.Store().DbGetMacro(id, macro);
    session.Details() = {{"id", id}, {"name", Utf8(rules.DisplayName(macro))}};
    if (!args.Json()) PrintData(std::to_wstring(id) + L"\t" + rules.DisplayName(macro));
    return program ? program->Took(session, answer) : ExitCode::Done;
  }
  if (sub == "import") {
    if (!CheckUsage(args, 3, 3, {}, code)) return code;
    const bool fromStdin = StreamFile::IsStream(args.Word(2));
    // Standard input has no file name to name the macro after: it gets the
    // language's macro word.
    const StreamFile stream(Utf8(session.Text(331).empty() ? L"Macro" : session.Text(331)) + ".xml");
    if (fromStdin) {
      const StreamFile::Fill filled = stream.FillFromStdin(kMaxMacroFileBytes);
      if (filled == StreamFile::Fill::TooLarge) {
        PrintMessage(session.Text(ImportLimitText(ImportLimit::FileTooLarge, false)));
        return ExitCode::Refused;
      }
      if (filled != StreamFile::Fill::Done) {
        PrintMessage("standard input cannot be read");
        return ExitCode::BadUsage;
      }
    }
    const std::string path = fromStdin ? stream.Path() : args.Word(2);
    if (::access(path.c_str(), R_OK) != 0) return session.NotFound(MissingText::File, path);
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kMacrosInterface, "Import", ProgramBus::Absolute(path));
      if (!answer.reply) return ProgramBus::ImportRefusal(answer);
      const int id = ProgramBus::Number(answer);
      if (session.Store().DbGetMacro(id, macro)) {
        session.Details() = {{"id", id}, {"name", Utf8(rules.DisplayName(macro))}};
        if (!args.Json()) PrintData(std::to_wstring(id) + L"\t" + rules.DisplayName(macro));
      }
      return program->Took(session, answer);
    }
    // Named as the macro page names an imported macro.
    const MacroImport result = rules.Import(Wide(path));
    if (!result.imported) {
      const auto text = [&session](int id) { return session.Text(id); };
      PrintMessageLines(MacroImportMessage(fromStdin ? std::wstring(L"standard input") : Wide(path), result, text));
      return ImportExitCode(result.refusal.failure);
    }
    session.Details() = {{"id", result.macro_id}, {"name", Utf8(result.name)}};
    if (!args.Json()) PrintData(std::to_wstring(result.macro_id) + L"\t" + result.name);
    return ExitCode::Done;
  }
  const std::map<std::string, std::pair<size_t, size_t>> words = {
      {"show", {3, 3}}, {"rename", {4, 4}}, {"copy", {3, 3}}, {"delete", {3, 3}}, {"export", {4, 4}},
      {"set-playback", {3, 3}}};
  const auto count = words.find(sub);
  if (count == words.end()) {
    return UsageError(sub.empty() ? "macros needs a subcommand" : "unknown subcommand 'macros " + sub + "'" + DidYouMean("macros", sub),
                      "macros");
  }
  const std::set<std::string> options =
      sub == "set-playback" ? std::set<std::string>{"times", "delay"} : std::set<std::string>{};
  if (!CheckUsage(args, count->second.first, count->second.second, options, code)) return code;
  if (!FindMacro(session, args.Word(2), macro)) return session.NotFound(MissingText::Macro, args.Word(2));
  session.Details() = {{"id", macro.macro_id}};

  if (sub == "show") return Show(session, args, macro);
  if (sub == "rename") {
    if ((code = CheckNameCharacters(args.Word(3))) != ExitCode::Done) return code;
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kMacrosInterface, "Rename", macro.macro_id, args.Word(3));
      if (!answer.reply) return ProgramBus::Refusal(answer, what);
      if (session.Store().DbGetMacro(macro.macro_id, macro)) session.Details()["name"] = Utf8(rules.DisplayName(macro));
      return program->Took(session, answer);
    }
    const RuleResult result = rules.RenameMacro(macro.macro_id, Wide(args.Word(3)));
    if (result.Ok() && session.Store().DbGetMacro(macro.macro_id, macro)) {
      session.Details()["name"] = Utf8(rules.DisplayName(macro));
    }
    return session.Report(result, what);
  }
  if (sub == "copy") {
    ProgramBus* program = session.Program();
    ProgramBus::Answer answer;
    int id = 0;
    if (program) {
      answer = program->CallWith(kMacrosInterface, "Copy", macro.macro_id);
      if (!answer.reply) return ProgramBus::Refusal(answer, what);
      id = ProgramBus::Number(answer);
    } else {
      const RuleResult result = rules.CopyMacro(macro.macro_id);
      if (!result.Ok()) return session.Report(result, what);
      id = result.id;
    }
    Macro copy;
    session.Store().DbGetMacro(id, copy);
    // The result names the copy; the original is "from".
    session.Details() = {{"id", id}, {"name", Utf8(rules.DisplayName(copy))}, {"from", macro.macro_id}};
    if (!args.Json()) PrintData(std::to_wstring(id) + L"\t" + rules.DisplayName(copy));
    return program ? program->Took(session, answer) : ExitCode::Done;
  }
  if (sub == "delete") {
    if (ProgramBus* program = session.Program()) {
      ProgramBus::Answer answer = program->CallWith(kMacrosInterface, "Delete", macro.macro_id);
      return answer.reply ? program->Took(session, answer) : ProgramBus::Refusal(answer, what);
    }
    const RuleResult result = rules.DeleteMacro(macro.macro_id);
    if (result.Ok()) QueueKeyWrite(session);
    return session.Report(result, what);
  }
  if (sub == "export") {
    const bool toStdout = StreamFile::IsStream(args.Word(3));
    const StreamFile stream("macro.xml");
    const std::string target = toStdout ? stream.Path() : args.Word(3);
    if (ProgramBus* program = session.Program()) {
      const ProgramBus::Answer answer =
          program->CallWith(kMacrosInterface, "ExportFile", macro.macro_id, ProgramBus::Absolute(target), true);
      if (answer.reply) dbus_message_unref(answer.reply);
      if (answer.reply && (!toStdout || stream.CopyToStdout())) return ExitCode::Done;
      PrintMessage(answer.reply ? "cannot write " + args.Word(3) : answer.errorText);
      return ExitCode::BadUsage;
    }
    int error = 0;
    const ExportResult result = ExportMacro(session.Store(), Wide(target), macro.macro_id, &error);
    if (result == ExportResult::Saved && (!toStdout || stream.CopyToStdout())) return ExitCode::Done;
    PrintMessage(result == ExportResult::SaveFailed ? "cannot write " + args.Word(3) + ": " + SaveErrorWords(error)
                                                    : "the macro's events cannot be read");
    return ExitCode::BadUsage;
  }
  // set-playback
  int times = macro.play_times;
  int delayType = macro.delay_type;
  int delay = macro.delay_type == DelayType::Fixed ? macro.delay_time : 10;
  if (const auto text = args.Option("times")) {
    const auto n = ParseNumber(*text);
    if (!n) return UsageError("--times needs a number", "macros set-playback");
    times = *n;
  }
  if (const auto text = args.Option("delay")) {
    if (!ParseDelay(*text, delayType, delay)) {
      return UsageError("--delay is recorded, none, fixed or fixed:MS (0-" + std::to_string(kMaxRecordedDelay) +
                            ")",
                        "macros set-playback");
    }
  }
  if (!args.Option("times") && !args.Option("delay")) {
    return UsageError("set-playback needs --times or --delay", "macros set-playback");
  }
  // The range of each value is the keyboard core's to check, here or in
  // the running program.
  ProgramBus* program = session.Program();
  ProgramBus::Answer answer;
  ServiceResult result;
  if (program) {
    answer = program->CallWith(kMacrosInterface, "SetPlayback", macro.macro_id, times, delayType, delay);
    if (!answer.reply) return ProgramBus::CoreRefusal(answer);
  } else {
    result = session.Service().SetMacroPlayback(macro.macro_id, times, delayType, delay);
  }
  if (result.Ok()) {
    session.Store().DbGetMacro(macro.macro_id, macro);
    session.Details()["play_times"] = macro.play_times;
    session.Details()["delay"] = DelayWord(macro.delay_type);
    session.Details()["delay_ms"] = macro.delay_time;
    // A fixed delay a key release cannot carry was stored as the nearest
    // one it can: the tool says why it differs from the one given.
    if (args.Option("delay") && macro.delay_type == DelayType::Fixed && macro.delay_time != delay) {
      PrintMessage(FillPlaceholders(session.Text(kCarriedDelayText),
                                    {std::to_wstring(delay), std::to_wstring(macro.delay_time)}));
    }
    if (!args.Json()) {
      PrintData(std::to_wstring(macro.macro_id) + L"\t" + std::to_wstring(macro.play_times) + L"x\t" +
                Wide(DelayWord(macro.delay_type)) +
                (macro.delay_type == DelayType::Fixed ? L":" + std::to_wstring(macro.delay_time) : L""));
    }
    // The core queued the key write that carries the macro.
    if (program) return program->Took(session, answer);
  }
  return Session::Report(result);
}
