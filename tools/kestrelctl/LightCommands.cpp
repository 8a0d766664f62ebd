// light modes | set | keys | scheme.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "Commands.h"
#include "Help.h"
#include "model/KeyNames.h"
#include "MissingTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "lighting/ColourText.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "app/service/LightRules.h"

namespace {

std::wstring ModeName(Session& session, const LightModeEntry& entry) {
  return ShownModeName(entry, session.Service().Texts());
}

nlohmann::json Parameters(int attribute) {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& word : ModeSettingWords(attribute)) list.push_back(word);
  return list;
}

ExitCode Modes(Session& session, const Arguments& args) {
  const int current = session.Lighting().CurrentMode();
  nlohmann::json list = nlohmann::json::array();
  for (const auto& entry : session.Features().light_modes) {
    const nlohmann::json parameters = Parameters(entry.attribute);
    if (args.Json()) {
      list.push_back({{"mode", entry.mode},
                      {"name", Utf8(ModeName(session, entry))},
                      {"capabilities", entry.attribute},
                      {"parameters", parameters},
                      {"current", entry.mode == current}});
      continue;
    }
    std::string words;
    for (const auto& p : parameters) words += (words.empty() ? "" : ",") + p.get<std::string>();
    PrintData(std::wstring(entry.mode == current ? L"* " : L"  ") + std::to_wstring(entry.mode) + L"\t" +
              ModeName(session, entry) + L"\t" + Wide(words));
  }
  if (args.Json()) PrintJson(list);
  return ExitCode::Done;
}

constexpr char kLightingInterface[] = "org.kestrel.Lighting1";

// light set through the running window, with the mode and the options as
// given: its keyboard core checks them as the tool's own would.
ExitCode SetThroughProgram(Session& session, ProgramBus& program, const Arguments& args, const LightRequest& request) {
  ProgramBus::Answer answer = program.Call(kLightingInterface, "SetMode", [&](DBusMessage* call) {
    DBusMessageIter iter;
    DBusMessageIter options;
    dbus_message_iter_init_append(call, &iter);
    const char* name = request.mode.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &name);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &options);
    const auto option = [&options](const char* key, int type, const void* value) {
      const char signature[2] = {static_cast<char>(type), '\0'};
      DBusMessageIter entry;
      DBusMessageIter variant;
      dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
      dbus_message_iter_append_basic(&variant, type, value);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&options, &entry);
    };
    const std::pair<const char*, const std::optional<int>*> numbers[] = {
        {"brightness", &request.brightness}, {"speed", &request.speed}, {"preset", &request.preset}};
    for (const auto& [key, given] : numbers) {
      if (*given) {
        const dbus_int32_t value = **given;
        option(key, DBUS_TYPE_INT32, &value);
      }
    }
    if (request.colourful) {
      const dbus_bool_t on = *request.colourful ? TRUE : FALSE;
      option("colourful", DBUS_TYPE_BOOLEAN, &on);
    }
    for (const char* key : {"color", "direction"}) {
      if (const auto text = args.Option(key)) {
        const char* value = text->c_str();
        option(key, DBUS_TYPE_STRING, &value);
      }
    }
    dbus_message_iter_close_container(&iter, &options);
  });
  if (!answer.reply) return ProgramBus::CoreRefusal(answer);
  const LightModeEntry* mode = FindLightMode(session.Features().light_modes, request.mode, session.Service().Texts());
  if (mode && (mode->attribute & LightCapability::HostDriven)) {
    PrintMessage("this mode is painted from the computer: it shows while the Kestrel program runs");
  }
  return program.Took(session, answer);
}

// The options as the keyboard core takes them; only their form is checked
// here (a number, on or off), their meaning by the core.
std::optional<ExitCode> ReadRequest(const Arguments& args, LightRequest& request) {
  const std::string command = "light set";
  request.mode = args.Word(2);
  const std::pair<const char*, std::optional<int>*> numbers[] = {
      {"brightness", &request.brightness}, {"speed", &request.speed}, {"preset", &request.preset}};
  for (const auto& [name, field] : numbers) {
    if (const auto text = args.Option(name)) {
      *field = ParseNumber(*text);
      if (!*field) return UsageError(std::string("--") + name + " is a number", command);
    }
  }
  if (const auto text = args.Option("colorful")) {
    if (*text != "on" && *text != "off") return UsageError("--colorful is on or off", command);
    request.colourful = *text == "on";
  }
  if (const auto text = args.Option("color")) request.colour = *text;
  if (const auto text = args.Option("direction")) request.direction = *text;
  return std::nullopt;
}

ExitCode Set(Session& session, const Arguments& args) {
  LightRequest request;
  if (const auto failed = ReadRequest(args, request)) return *failed;
  // The result names the mode the word stands for, taken or not.
  if (const LightModeEntry* mode =
          FindLightMode(session.Features().light_modes, request.mode, session.Service().Texts())) {
    session.Details() = {{"mode", mode->mode}, {"name", Utf8(ModeName(session, *mode))}};
  }
  if (ProgramBus* program = session.Program()) return SetThroughProgram(session, *program, args, request);
  const ServiceResult result = session.Service().SetLight(request, Door::CommandLine);
  if (!result.Ok()) return Session::Report(result);
  LightingModel& lighting = session.Lighting();
  if (lighting.MusicLightActive() || lighting.ScreenLightActive()) {
    PrintMessage("this mode is painted from the computer: it shows while the Kestrel program runs");
  }
  return ExitCode::Done;
}

ExitCode Keys(Session& session, const Arguments& args) {
  LightingModel& lighting = session.Lighting();
  if (!(lighting.CurrentCapabilities() & LightCapability::PerKeyColours)) {
    PrintMessage("the current light mode has no per-key colours; choose one that has (see 'light modes')");
    return ExitCode::Refused;
  }
  std::vector<KeyColour> picture = session.PictureColours();
  nlohmann::json given = nlohmann::json::object();
  for (size_t i = 2; i < args.WordCount(); ++i) {
    const std::string word = args.Word(i);
    const auto equals = word.rfind('=');
    if (equals == std::string::npos || equals == 0) return UsageError("'" + word + "' is not KEY=RRGGBB", "light keys");
    const auto key = ResolveKey(session.Layout(), word.substr(0, equals));
    if (!key) return session.NotFound(MissingText::Key, word.substr(0, equals));
    const auto colour = StoredColourOfText(word.substr(equals + 1));
    if (!colour) return UsageError("'" + word.substr(equals + 1) + "' is not RRGGBB", "light keys");
    given[Utf8(KeyName(session.Layout(), *key))] = ColourText(static_cast<std::uint32_t>(*colour));
    for (auto& entry : picture) {
      if (static_cast<int>(entry.code) == *key) entry.rgb = static_cast<std::uint32_t>(*colour);
    }
  }
  session.Details() = {{"keys", given}};
  if (ProgramBus* program = session.Program()) {
    ProgramBus::Answer answer = program->Call(kLightingInterface, "SetKeyColours", [&](DBusMessage* call) {
      DBusMessageIter iter;
      DBusMessageIter colours;
      dbus_message_iter_init_append(call, &iter);
      dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{s(yyy)}", &colours);
      for (const auto& [key, colour] : given.items()) {
        const std::string rgb = colour.get<std::string>();
        const char* name = key.c_str();
        DBusMessageIter entry;
        DBusMessageIter parts;
        dbus_message_iter_open_container(&colours, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_STRUCT, nullptr, &parts);
        for (size_t at = 0; at < 6; at += 2) {
          const unsigned char part = static_cast<unsigned char>(std::stoul(rgb.substr(at, 2), nullptr, 16));
          dbus_message_iter_append_basic(&parts, DBUS_TYPE_BYTE, &part);
        }
        dbus_message_iter_close_container(&entry, &parts);
        dbus_message_iter_close_container(&colours, &entry);
      }
      dbus_message_iter_close_container(&iter, &colours);
    });
    if (answer.reply) return program->Took(session, answer);
    if (answer.errorName == "org.kestrel.Kestrel.Error.Refused") {
      PrintMessage("the current light mode has no per-key colours; choose one that has (see 'light modes')");
      return ExitCode::Refused;
    }
    return ProgramBus::Refusal(answer, "light keys");
  }
  session.SetPictureColours(picture);
  if (!lighting.SaveKeyColours()) {
    PrintMessage("the settings database could not store the colours; nothing changed");
    return ExitCode::BadUsage;
  }
  return ExitCode::Done;
}

// The current mode with every parameter it offers, and the per-key colours.
ExitCode Show(Session& session, const Arguments& args) {
  LightingModel& lighting = session.Lighting();
  const LightModeEntry* mode = nullptr;
  for (const auto& entry : session.Features().light_modes) {
    if (entry.mode == lighting.CurrentMode()) mode = &entry;
  }
  LightSetting row;
  if (mode == nullptr || !lighting.CurrentSetting(row)) {
    PrintMessage("no light mode is stored yet");
    return ExitCode::NotFound;
  }
  const int caps = mode->attribute;
  nlohmann::json shown = {{"mode", mode->mode}, {"name", Utf8(ModeName(session, *mode))}};
  if (caps & LightCapability::Brightness) shown["brightness"] = row.brightness;
  if (caps & LightCapability::Speed) shown["speed"] = row.speed;
  if (const auto direction = ShownDirection(caps, session.DeviceType(), row.direction)) {
    shown["direction"] = DirectionWord(*direction);
  }
  if (caps & LightCapability::ColourRgb) shown["color"] = ColourText(static_cast<std::uint32_t>(row.color_value));
  if (caps & LightCapability::PresetColour) shown["preset"] = row.colorindex;
  if (caps & LightCapability::ColourfulSwitch) shown["colorful"] = row.colorful != 0 ? "on" : "off";
  if (caps & LightCapability::PerKeyColours) {
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& key : session.PictureColours()) {
      if (key.rgb != 0) keys[Utf8(KeyName(session.Layout(), static_cast<int>(key.code)))] = ColourText(key.rgb);
    }
    shown["keys"] = keys;
  }
  if (args.Json()) {
    PrintJson(shown);
    return ExitCode::Done;
  }
  PrintData(std::to_wstring(mode->mode) + L"\t" + ModeName(session, *mode));
  for (const auto& [name, value] : shown.items()) {
    if (name == "mode" || name == "name") continue;
    if (name == "keys") {
      std::string line;
      for (const auto& [key, colour] : value.items()) line += " " + key + "=" + colour.get<std::string>();
      PrintData(Wide("keys:" + (line.empty() ? std::string(" (all off)") : line)));
    } else {
      PrintData(Wide(name + ": " + (value.is_string() ? value.get<std::string>() : value.dump())));
    }
  }
  return ExitCode::Done;
}

ExitCode Scheme(Session& session, const Arguments& args) {
  const auto scheme = ParseNumber(args.Word(2));
  if (!scheme) return UsageError("the colour scheme is a number", "light scheme");
  session.Details() = {{"scheme", *scheme}};
  // The scheme is the keyboard's to show; nothing is stored.
  session.MarkSendOnly();
  if (ProgramBus* program = session.Program()) {
    // The window's worker is the keyboard's one writer while it runs.
    ProgramBus::Answer answer = program->CallWith(kLightingInterface, "SelectScheme", *scheme);
    if (answer.reply) return program->Took(session, answer);
    return ProgramBus::CoreRefusal(answer);
  }
  // Sent and reported with the run's other writes: "sent to the keyboard",
  // or not sent with exit 3.
  const ServiceResult result = session.Service().SelectScheme(*scheme, Door::CommandLine);
  // Why the keyboard is missing (absent, or not open to this user) is said
  // as by every command that needs it.
  if (result.outcome == ServiceOutcome::NotConnected && !session.RequireKeyboard()) return ExitCode::NoKeyboard;
  return Session::Report(result);
}

}  // namespace

ExitCode RunLight(Session& session, const Arguments& args) {
  const std::string sub = args.Word(1);
  ExitCode code{};
  if (sub == "modes") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    return Modes(session, args);
  }
  if (sub == "show") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    return Show(session, args);
  }
  if (sub == "set") {
    if (!CheckUsage(args, 3, 3, {"brightness", "speed", "direction", "color", "preset", "colorful"}, code)) {
      return code;
    }
    return Set(session, args);
  }
  if (sub == "keys") {
    if (!CheckUsage(args, 3, 1000, {}, code)) return code;
    return Keys(session, args);
  }
  if (sub == "scheme") {
    if (!CheckUsage(args, 3, 3, {}, code)) return code;
    return Scheme(session, args);
  }
  return UsageError(sub.empty() ? "light needs a subcommand" : "unknown subcommand 'light " + sub + "'" + DidYouMean("light", sub), "light");
}
