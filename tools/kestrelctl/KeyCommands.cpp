// keys show | set | disable | macro | shortcut | action | restore.
#include <map>

#include "Commands.h"
#include "Help.h"
#include "model/AssignmentType.h"
#include "model/KeyNames.h"
#include "MissingTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "app/AppContext.h"
#include "app/TextIds.h"
#include "device/DeviceTask.h"
#include "store/AssignmentDescription.h"

namespace {

// The tip title of each assignment type, as the keyboard picture shows it.
int TypeTextId(int type) {
  switch (type) {
    case AssignmentType::Disabled:
      return 202;
    case AssignmentType::Function:
    case AssignmentType::HighFunction:
      return 205;
    case AssignmentType::Macro:
      return 206;
    case AssignmentType::Mouse:
      return 207;
    case AssignmentType::Media:
      return 208;
    case AssignmentType::Shortcut:
      return 209;
    case AssignmentType::StartProgram:
      return 210;
    case AssignmentType::OpenAddress:
      return 211;
    case AssignmentType::TypeText:
      return 212;
    default:
      return 0;
  }
}

}  // namespace

ExitCode ShowKeyAssignments(Session& session, const Arguments& args) {
  const int profile = session.ProfileOf(args.Word(2));
  if (profile == 0) return session.NotFound(MissingText::Profile, args.Word(2));
  std::vector<KeyAssignment> assignments;
  session.Store().DbListKeyAssignments(profile, 0, assignments);
  // Named in the language in force, whatever it was when assigned.
  const AssignmentNaming naming{[&session](int id) { return session.Text(id); }, LanguageId.load(),
                                session.Text(TextId::MacroWord)};
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : assignments) {
    const std::wstring description = AssignmentDescription(session.Store(), a, naming);
    const std::wstring key = KeyName(session.Layout(), a.key_code);
    const int titleId = TypeTextId(a.macro_type);
    const std::wstring title = titleId != 0 ? session.Text(titleId) : std::wstring();
    if (args.Json()) {
      list.push_back({{"key", Utf8(key)},
                      {"key_code", a.key_code},
                      {"type", KeyAssignmentRules::TypeWord(a.macro_type)},
                      {"type_code", a.macro_type},
                      {"value", a.macro_value},
                      {"title", Utf8(title)},
                      {"description", Utf8(description)}});
    } else {
      PrintData(key + L"\t" + Wide(KeyAssignmentRules::TypeWord(a.macro_type)) + L"\t" + description);
    }
  }
  if (args.Json()) PrintJson({{"profile", profile}, {"keys", list}});
  return ExitCode::Done;
}

namespace {

// The name a script types for a function entry: the keypad's keys as
// "kp1", icon entries by their command name, other keys by their label.
std::string FunctionName(const KeyFunctionEntry& entry) {
  for (const auto& keypad : KeypadNames()) {
    if (keypad.code == entry.code) return std::string("kp") + keypad.name;
  }
  return Utf8(entry.commandName.empty() ? entry.label : entry.commandName);
}

// Every KEY and FUNCTION word the tool accepts, with its code.
ExitCode Names(Session& session, const Arguments& args) {
  nlohmann::json keys = nlohmann::json::array();
  nlohmann::json functions = nlohmann::json::array();
  if (!args.Json()) PrintData(L"KEY (keys of this keyboard):");
  for (const auto& key : session.Layout().Keys()) {
    const std::wstring name = KeyName(session.Layout(), static_cast<int>(key.code));
    if (args.Json()) {
      keys.push_back({{"name", Utf8(name)}, {"code", key.code},
                      {"description", Utf8(key.description)}});
    } else {
      PrintData(L"  " + Wide(CodeText(static_cast<int>(key.code))) + L"\t" + name + L"\t" + key.description);
    }
  }
  if (!args.Json()) PrintData(L"FUNCTION (what keys set gives a key):");
  const TextLookup text = [&session](int id) { return session.Text(id); };
  for (const auto& entry : KeyFunctionCatalog()) {
    // Labels are not unique ("Shift" twice); the first entry is the one a
    // name reaches, the other by its code.
    const std::string name = FunctionName(entry);
    const KeyFunctionEntry* reached = ResolveFunction(name, text);
    const std::string shown = reached == &entry ? name : CodeText(entry.code);
    const std::wstring description = entry.descriptionTextId != 0 ? session.Text(entry.descriptionTextId) : L"";
    if (args.Json()) {
      functions.push_back({{"name", shown}, {"code", entry.code}, {"description", Utf8(description)}});
    } else {
      PrintData(L"  " + Wide(CodeText(entry.code)) + L"\t" + Wide(shown) + L"\t" + description);
    }
  }
  if (args.Json()) PrintJson({{"keys", keys}, {"functions", functions}});
  return ExitCode::Done;
}

// keys set, disable, restore, macro, shortcut and action through the running program: the
// same rules and texts, the program's store and its worker.
ExitCode ThroughProgram(Session& session, ProgramBus& program, const std::string& sub, const Arguments& args) {
  const std::string keyWord = args.Word(2);
  const std::string value = args.Word(3);
  static const std::map<std::string, const char*> members = {
      {"set", "Assign"},         {"disable", "Disable"},         {"restore", "Restore"},
      {"macro", "AssignMacro"},  {"shortcut", "AssignShortcut"}, {"action", "AssignAction"}};
  const ProgramBus::Answer answer = program.Call("org.kestrel.Keys1", members.at(sub), [&](DBusMessage* call) {
    // Profile 0: the one the window holds as current.
    const dbus_int32_t profile = 0;
    const char* key = keyWord.c_str();
    const char* function = value.c_str();
    const dbus_int32_t macro = ParseNumber(value).value_or(0);
    const std::string actionValue = args.Word(4);
    const char* actionText = actionValue.c_str();
    if (sub == "action") {
      dbus_message_append_args(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &key, DBUS_TYPE_STRING, &function,
                               DBUS_TYPE_STRING, &actionText, DBUS_TYPE_INVALID);
    } else if (sub == "set") {
      dbus_message_append_args(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &key, DBUS_TYPE_STRING, &function,
                               DBUS_TYPE_INVALID);
    } else if (sub == "macro" || sub == "shortcut") {
      dbus_message_append_args(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &key, DBUS_TYPE_INT32, &macro,
                               DBUS_TYPE_INVALID);
    } else {
      dbus_message_append_args(call, DBUS_TYPE_INT32, &profile, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
    }
  });
  ProgramBus::Answer taken = answer;
  if (taken.reply) {
    const ExitCode code = program.Took(session, taken);
    // The window answers nothing but success; the action's row is read back
    // from the key it now holds, for the line a script takes the id from.
    if (sub == "action" && !args.Json()) {
      const auto key = ResolveKey(session.Layout(), keyWord);
      const auto action = key ? SoftwareActionOfKey(session, *key) : std::nullopt;
      if (action) PrintData(L"action " + std::to_wstring(*action));
    }
    return code;
  }
  // The program's core said no, in the words the tool says it without a
  // window, with the exit code of its kind.
  const std::string kind = answer.errorName.substr(answer.errorName.rfind('.') + 1);
  if (kind == "NoSuchFunction" || kind == "NoSuchMacro" || kind == "NoSuchProfile" || kind == "NoSuchKey") {
    PrintMessage(answer.errorText);
    return ExitCode::NotFound;
  }
  if (kind == "InvalidArgs") {
    PrintMessage(answer.errorText);
    MarkUsageError();
    return ExitCode::BadUsage;
  }
  return ProgramBus::Refusal(answer, "key " + keyWord);
}

}  // namespace

std::optional<int> SoftwareActionOfKey(Session& session, int keyCode) {
  std::vector<KeyAssignment> assignments;
  session.Store().DbListKeyAssignments(session.ProfileOf(""), 0, assignments);
  for (const auto& a : assignments) {
    if (a.key_code == keyCode && KeyAssignmentRules::IsSoftwareAction(a.macro_type)) return a.macro_value;
  }
  return std::nullopt;
}

ExitCode RunKeys(Session& session, const Arguments& args) {
  const std::string sub = args.Word(1);
  ExitCode code{};
  if (sub == "show") {
    if (!CheckUsage(args, 2, 3, {}, code)) return code;
    return ShowKeyAssignments(session, args);
  }
  if (sub == "names") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    return Names(session, args);
  }
  const std::map<std::string, size_t> words = {{"set", 4}, {"disable", 3}, {"macro", 4}, {"shortcut", 4},
                                               {"restore", 3}, {"action", 5}};
  const auto count = words.find(sub);
  if (count == words.end()) {
    return UsageError(sub.empty() ? "keys needs a subcommand" : "unknown subcommand 'keys " + sub + "'" + DidYouMean("keys", sub), "keys");
  }
  if (!CheckUsage(args, count->second, count->second, {}, code)) return code;
  const TextLookup text = [&session](int id) { return session.Text(id); };
  const int profile = session.ProfileOf("");
  const auto key = ResolveKey(session.Layout(), args.Word(2));
  if (key) session.Details() = {{"profile", profile}, {"key", Utf8(KeyName(session.Layout(), *key))}, {"key_code", *key}};
  // What the result object names of what the key gets, as the core reads it.
  if (sub == "set") {
    if (const KeyFunctionEntry* function = ResolveFunction(args.Word(3), text)) {
      session.Details()["function_code"] = function->code;
    }
  }
  if (sub == "macro" || sub == "shortcut") {
    if (const auto number = ParseNumber(args.Word(3))) session.Details()[sub] = *number;
  }
  if (ProgramBus* program = session.Program()) {
    // A profile by a number no profile has is not found, as without a
    // window; the window's bus calls it a wrong argument of the action.
    const std::string target = args.Word(4);
    if (sub == "action" && args.Word(3) == "profile" && !target.empty() && target.size() <= 9 &&
        target.find_first_not_of("0123456789") == std::string::npos && session.ProfileOf(target) == 0) {
      return NotFound("profile " + target);
    }
    return ThroughProgram(session, *program, sub, args);
  }

  static const std::map<std::string, KeyChange> changes = {
      {"set", KeyChange::Function}, {"disable", KeyChange::Disable},   {"restore", KeyChange::Restore},
      {"macro", KeyChange::Macro},  {"shortcut", KeyChange::Shortcut}, {"action", KeyChange::Action}};
  KeyRequest request;
  request.change = changes.at(sub);
  request.key = args.Word(2);
  if (sub == "set" || sub == "action") request.function = args.Word(3);
  if (sub == "macro" || sub == "shortcut") {
    const auto number = ParseNumber(args.Word(3));
    if (!number) {
      return sub == "macro" ? session.NotFound(MissingText::Macro, args.Word(3))
                            : UsageError("the shortcut number is 1 to " + std::to_string(kShortcutCount), "keys shortcut");
    }
    request.number = *number;
  }
  if (sub == "action") request.value = args.Word(4);
  const ServiceResult result = session.Service().AssignKey(request, Door::CommandLine);
  if (result.Ok() && sub == "action" && !args.Json()) PrintData(L"action " + std::to_wstring(result.id));
  return Session::Report(result);
}
