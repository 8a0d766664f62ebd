// action, show, quit, and telling a running program that the store changed:
// the requests go over the program's instance channel.
#include <cstdio>

#include "Commands.h"
#include "model/KeyNames.h"
#include "model/OutsideMessages.h"
#include "MissingTexts.h"
#include "Output.h"
#include "ProgramBus.h"
#include "Session.h"
#include "app/AppContext.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"

namespace {

bool IsProgramRunning() {
  const std::wstring name = DeviceName();
  return platform::InstanceLock::IsRunning(name, platform::UserDataFolder(name));
}

bool SendToProgram(const platform::InstanceRequest& request) {
  const std::wstring name = DeviceName();
  return platform::InstanceLock::SendToRunningInstance(name, platform::UserDataFolder(name), request);
}

ExitCode SendMessageToProgram(uint32_t message, uintptr_t value) {
  if (!IsProgramRunning()) {
    PrintMessage("Kestrel is not running");
    return ExitCode::NotFound;
  }
  platform::InstanceRequest request;
  request.kind = platform::InstanceRequest::Kind::Message;
  request.message = message;
  request.wParam = value;
  if (!SendToProgram(request)) {
    PrintMessage("Kestrel did not take the request");
    return ExitCode::BadUsage;
  }
  return ExitCode::Done;
}

}  // namespace

ExitCode RunAction(Session& session, const Arguments& args) {
  ExitCode code = ExitCode::Done;
  if (!CheckUsage(args, 2, 2, {}, code)) return code;
  const auto key = ResolveKey(session.Layout(), args.Word(1));
  if (!key) return session.NotFound(MissingText::Key, args.Word(1));
  const auto action = SoftwareActionOfKey(session, *key);
  if (!action) return NotFound("a software action on key " + args.Word(1));
  return SendMessageToProgram(OutsideMessage::SoftwareAction, static_cast<uintptr_t>(*action));
}

ExitCode RunQuit(Session& session, const Arguments& args) {
  (void)session;
  ExitCode code = ExitCode::Done;
  if (!CheckUsage(args, 1, 1, {}, code)) return code;
  return SendMessageToProgram(OutsideMessage::ShutdownRequest, OutsideMessage::kShutdownValue);
}

ExitCode RunShow(Session& session, const Arguments& args) {
  (void)session;
  ExitCode code = ExitCode::Done;
  if (!CheckUsage(args, 1, 1, {}, code)) return code;
  if (!IsProgramRunning()) {
    PrintMessage("Kestrel is not running");
    return ExitCode::NotFound;
  }
  // The same request a second start makes: a hidden or minimised window
  // comes back in front.
  if (!SendToProgram(platform::InstanceRequest{platform::InstanceRequest::Kind::ShowWindow, 0, 0})) {
    PrintMessage("Kestrel did not take the request");
    return ExitCode::BadUsage;
  }
  return ExitCode::Done;
}

void TellProgramStoreChanged() {
  if (!IsProgramRunning()) return;
  SendToProgram(platform::InstanceRequest{platform::InstanceRequest::Kind::Reload, 0, 0});
}

ExitCode RunWatch(Session& session, const Arguments& args) {
  (void)session;
  ExitCode code = ExitCode::Done;
  if (!CheckUsage(args, 1, 1, {}, code)) return code;
  ProgramBus program;
  if (!program.Reach()) {
    PrintMessage("Kestrel is not running (or not on the session bus)");
    return ExitCode::NotFound;
  }
  program.Follow([&args](const ProgramBus::Change& change) {
    if (args.Json()) {
      PrintJson({{"interface", change.interface}, {"changed", change.values}});
    } else {
      // "Connected=false DeviceName=": the interface's short name first.
      std::string line = change.interface.substr(change.interface.rfind('.') + 1);
      for (const auto& [name, value] : change.values.items()) {
        line += " " + name + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
      }
      PrintData(Wide(line));
    }
    std::fflush(stdout);
  });
  return ExitCode::Done;
}
