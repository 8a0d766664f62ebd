// light modes | set | keys | scheme.
#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "Commands.h"
#include "Help.h"
#include "model/KeyNames.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "lighting/ColourText.h"
#include "lighting/LightCapability.h"
#include "lighting/LightDirection.h"

namespace {

std::wstring ModeName(Session& session, const LightModeEntry& entry) {
  const auto id = ParseNumber(Utf8(entry.name));
  const std::wstring text = id ? session.Text(*id) : std::wstring();
  return text.empty() ? entry.name : text;
}

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

nlohmann::json Parameters(int attribute) {
  nlohmann::json list = nlohmann::json::array();
  if (attribute & LightCapability::Brightness) list.push_back("brightness");
  if (attribute & LightCapability::Speed) list.push_back("speed");
  if (!DirectionsOfMode(attribute).empty()) list.push_back("direction");
  if (attribute & LightCapability::ColourRgb) list.push_back("color");
  if (attribute & LightCapability::ColourfulSwitch) list.push_back("colorful");
  if (attribute & LightCapability::PresetColour) list.push_back("preset");
  if (attribute & LightCapability::PerKeyColours) list.push_back("keys");
  if (attribute & LightCapability::Music) list.push_back("music");
  if (attribute & LightCapability::Screen) list.push_back("screen");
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

const LightModeEntry* FindMode(Session& session, const std::string& word) {
  const auto number = ParseNumber(word);
  for (const auto& entry : session.Features().light_modes) {
    if (number ? entry.mode == *number : Lower(ModeName(session, entry)) == Lower(Wide(word))) return &entry;
  }
  return nullptr;
}

struct Change {
  LightParameter field;
  int value;
};

constexpr char kLightingInterface[] = "org.kestrel.Lighting1";

// light set through the running window, with the options as given (they
// were checked here already; the window checks them again).
ExitCode SetThroughProgram(Session& session, ProgramBus& program, const Arguments& args, const LightModeEntry& mode) {
  ProgramBus::Answer answer = program.Call(kLightingInterface, "SetMode", [&](DBusMessage* call) {
    DBusMessageIter iter;
    DBusMessageIter options;
    dbus_message_iter_init_append(call, &iter);
    const std::string number = std::to_string(mode.mode);
    const char* name = number.c_str();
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
    for (const char* key : {"brightness", "speed", "preset"}) {
      if (const auto text = args.Option(key)) {
        const dbus_int32_t value = ParseNumber(*text).value_or(0);
        option(key, DBUS_TYPE_INT32, &value);
      }
    }
    if (const auto text = args.Option("colorful")) {
      const dbus_bool_t on = *text == "on" ? TRUE : FALSE;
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
  if (!answer.reply) {
    const std::string kind = answer.errorName.substr(answer.errorName.rfind('.') + 1);
    if (kind == "NotConnected") {
      PrintMessage(answer.errorText);
      return ExitCode::NoKeyboard;
    }
    return ProgramBus::Refusal(answer, "light mode " + args.Word(2));
  }
  if (mode.attribute & LightCapability::HostDriven) {
    PrintMessage("this mode is painted from the computer: it shows while the Kestrel program runs");
  }
  return program.Took(session, answer);
}

ExitCode Set(Session& session, const Arguments& args) {
  const LightModeEntry* mode = FindMode(session, args.Word(2));
  if (mode == nullptr) return NotFound("light mode " + args.Word(2));
  session.Details() = {{"mode", mode->mode}, {"name", Utf8(ModeName(session, *mode))}};
  const int caps = mode->attribute;
  const DeviceFeatures& features = session.Features();
  const std::string command = "light set";
  std::vector<Change> changes;
  auto refuse = [&](const std::string& option) {
    return UsageError("light mode " + Utf8(ModeName(session, *mode)) + " has no " + option +
                          " (it takes: " + Parameters(caps).dump() + ")",
                      command);
  };
  auto ranged = [&](const char* name, int capability, int maximum, LightParameter field) -> std::optional<ExitCode> {
    const auto text = args.Option(name);
    if (!text) return std::nullopt;
    if (!(caps & capability)) return refuse(std::string("--") + name);
    const auto value = ParseNumber(*text);
    if (!value || *value < 0 || *value > maximum) {
      return UsageError(std::string("--") + name + " is 0 to " + std::to_string(maximum), command);
    }
    changes.push_back({field, *value});
    return std::nullopt;
  };
  if (auto failed = ranged("preset", LightCapability::PresetColour, 7, LightParameter::ColourIndex)) return *failed;
  // The multicolour switch first: turning it off resets the single colour
  // to red, which a --color given with it must overwrite.
  if (const auto text = args.Option("colorful")) {
    if (!(caps & LightCapability::ColourfulSwitch)) return refuse("--colorful");
    if (*text != "on" && *text != "off") return UsageError("--colorful is on or off", command);
    changes.push_back({LightParameter::Colourful, *text == "on" ? 1 : 0});
  }
  if (const auto text = args.Option("color")) {
    if (!(caps & LightCapability::ColourRgb)) return refuse("--color");
    const auto colour = StoredColourOfText(*text);
    if (!colour) return UsageError("--color is RRGGBB, six hexadecimal digits", command);
    changes.push_back({LightParameter::ColourValue, *colour});
  }
  if (auto failed = ranged("brightness", LightCapability::Brightness, features.brightness_max,
                           LightParameter::Brightness)) {
    return *failed;
  }
  if (auto failed = ranged("speed", LightCapability::Speed, features.speed_max, LightParameter::Speed)) {
    return *failed;
  }
  if (const auto text = args.Option("direction")) {
    const std::vector<LightDirection> offered = DirectionsOfMode(caps);
    if (offered.empty()) return refuse("--direction");
    const std::string words = std::string(DirectionWord(offered.front())) + " or " + DirectionWord(offered.back());
    const std::optional<LightDirection> word = DirectionOfWord(*text);
    const std::optional<int> value = word ? DirectionValue(caps, session.DeviceType(), *word) : std::nullopt;
    if (!value) return UsageError("--direction of this mode is " + words, command);
    changes.push_back({LightParameter::Direction, *value});
  }

  if (ProgramBus* program = session.Program()) return SetThroughProgram(session, *program, args, *mode);
  // The light the computer makes goes to the keyboard over the cable
  // only: the wireless link is too slow for it.  The window greys these
  // modes out with the same words.
  if (session.Connected() && (caps & LightCapability::HostDriven) && session.Detect().connectionMode != 0) {
    PrintMessage("light mode " + Utf8(ModeName(session, *mode)) + " needs the cable");
    return ExitCode::NoKeyboard;
  }
  LightingModel& lighting = session.Lighting();
  const std::string refused = "the settings database could not store the change";
  if (!lighting.SelectLightMode(mode->mode)) {
    PrintMessage(refused + "; nothing changed");
    return ExitCode::BadUsage;
  }
  // Stored before anything is sent: the mode's write (0x88) carries its
  // parameters (0x89) as they now stand.
  for (const auto& change : changes) {
    if (!lighting.UpdateLightParameter(change.field, change.value)) {
      PrintMessage(refused + " of its parameters");
      return ExitCode::BadUsage;
    }
  }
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
    if (!key) return NotFound("key " + word.substr(0, equals));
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
  if (!scheme || *scheme < 0 || *scheme > 2) return UsageError("the colour scheme is 0, 1 or 2", "light scheme");
  session.Details() = {{"scheme", *scheme}};
  // The scheme is the keyboard's to show; nothing is stored.
  session.MarkSendOnly();
  if (ProgramBus* program = session.Program()) {
    // The window's worker is the keyboard's one writer while it runs.
    ProgramBus::Answer answer = program->CallWith(kLightingInterface, "SelectScheme", *scheme);
    if (answer.reply) return program->Took(session, answer);
    const std::string kind = answer.errorName.substr(answer.errorName.rfind('.') + 1);
    if (kind == "NotConnected") {
      PrintMessage(answer.errorText);
      return ExitCode::NoKeyboard;
    }
    return ProgramBus::Refusal(answer, "colour scheme " + args.Word(2));
  }
  LightingModel& lighting = session.Lighting();
  const char* const noSchemes = "colour schemes belong to a light mode with per-key colours; choose one first";
  if (!(lighting.CurrentCapabilities() & LightCapability::PerKeyColours)) {
    PrintMessage(noSchemes);
    return ExitCode::Refused;
  }
  if (!session.RequireKeyboard()) return ExitCode::NoKeyboard;
  // Sent and reported with the run's other writes: "sent to the keyboard",
  // or not sent with exit 3.
  if (!lighting.ChooseColourScheme(*scheme)) {
    PrintMessage(noSchemes);
    return ExitCode::Refused;
  }
  return ExitCode::Done;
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
