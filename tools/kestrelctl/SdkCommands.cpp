// sdk on|off|status: whether lighting programs may drive the keyboard
// through the running Kestrel, and on which loopback port.  The setting is
// stored; a running window starts or stops its server when told the store
// changed, as for any other change of this tool.
#include <optional>
#include <string>

#include "Commands.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "app/SdkSetting.h"

namespace {

std::string Describe(const SdkSetting& setting) {
  return std::string(setting.enabled ? "on" : "off") + ", port " + std::to_string(setting.port) +
         " (127.0.0.1 and ::1 only, this user's programs only), save mode " +
         (setting.storedChanges ? "allowed" : "refused");
}

// The port the running Kestrel's server listens on (0: it does not), or
// nothing when no Kestrel runs (or it does not say).
std::optional<int> ListeningPort(Session& session) {
  ProgramBus* program = session.Program();
  int port = 0;
  if (!program || !program->ReadInt("org.kestrel.Lighting1", "LightingProgramsPort", port)) return std::nullopt;
  return port;
}

}  // namespace

ExitCode RunSdk(Session& session, const Arguments& args) {
  ExitCode code = ExitCode::Done;
  const std::string sub = args.Word(1);
  if (sub == "status") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    const SdkSetting setting = ReadSdkSetting();
    // What is stored is what the user chose; whether programs can connect
    // is what the running Kestrel's server does.
    const std::optional<int> listening = setting.enabled ? ListeningPort(session) : std::optional<int>(0);
    const bool serving = listening && *listening != 0;
    if (args.Json()) {
      nlohmann::json status = {{"enabled", setting.enabled},
                                {"port", serving ? *listening : setting.port},
                                {"save_mode", setting.storedChanges}};
      // Told only where a running Kestrel says what its server does.
      if (setting.enabled && listening) status["listening"] = serving;
      PrintJson(status);
    } else if (!setting.enabled || serving) {
      SdkSetting shown = setting;
      if (serving) shown.port = static_cast<std::uint16_t>(*listening);
      PrintData(Wide("lighting programs: " + Describe(shown)));
    } else if (listening) {
      PrintData(Wide("lighting programs: on, but Kestrel does not listen on port " + std::to_string(setting.port) +
                     " (another program may have taken it; Kestrel's settings page says why)"));
    } else {
      // No Kestrel on the session bus to ask: the choice stored.
      PrintData(Wide("lighting programs: " + Describe(setting)));
    }
    return ExitCode::Done;
  }
  if (sub == "on" || sub == "off") {
    if (!CheckUsage(args, 2, 2, {"port", "save-mode"}, code)) return code;
    SdkSetting setting = ReadSdkSetting();
    setting.enabled = sub == "on";
    if (const auto port = args.Option("port")) {
      const auto number = ParseNumber(*port);
      if (!number || !IsUsableSdkPort(*number)) return UsageError("--port needs a port from 1024 to 65535", "sdk");
      setting.port = static_cast<std::uint16_t>(*number);
    }
    // Whether a program may keep a mode in the stored settings: the user's
    // explicit choice, refused until given.
    if (const auto saveMode = args.Option("save-mode")) {
      if (*saveMode != "allow" && *saveMode != "refuse") return UsageError("--save-mode is allow or refuse", "sdk");
      setting.storedChanges = *saveMode == "allow";
    }
    WriteSdkSetting(setting);
    if (ReadSdkSetting().enabled != setting.enabled) {
      PrintMessage("the setting could not be stored");
      return ExitCode::BadUsage;
    }
    PrintMessage("lighting programs: " + Describe(setting));
    return ExitCode::Done;
  }
  if (sub.empty()) return UsageError("sdk needs on, off or status", "sdk");
  return UsageError("unknown sdk command '" + sub + "'", "sdk");
}
