// sdk on|off|status: whether lighting programs may drive the keyboard
// through the running Kestrel, and on which loopback port.  The setting is
// stored; a running window starts or stops its server when told the store
// changed, as for any other change of this tool.
#include <string>

#include "Commands.h"
#include "Output.h"
#include "Session.h"
#include "app/SdkSetting.h"

namespace {

std::string Describe(const SdkSetting& setting) {
  return std::string(setting.enabled ? "on" : "off") + ", port " + std::to_string(setting.port) +
         " (127.0.0.1 and ::1 only, this user's programs only), save mode " +
         (setting.storedChanges ? "allowed" : "refused");
}

}  // namespace

ExitCode RunSdk(Session& session, const Arguments& args) {
  (void)session;
  ExitCode code = ExitCode::Done;
  const std::string sub = args.Word(1);
  if (sub == "status") {
    if (!CheckUsage(args, 2, 2, {}, code)) return code;
    const SdkSetting setting = ReadSdkSetting();
    if (args.Json()) {
      PrintJson({{"enabled", setting.enabled}, {"port", setting.port}, {"save_mode", setting.storedChanges}});
    } else {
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
