#include "ResultObject.h"

#include "Output.h"
#include "Session.h"

namespace {

const char* DeliveryWord(Delivery delivery) {
  switch (delivery) {
    case Delivery::Sent:
      return "sent";
    case Delivery::NotConnected:
      return "not_connected";
    case Delivery::NotAccessible:
      return "not_accessible";
    case Delivery::NotTaken:
      return "not_taken";
    case Delivery::None:
      break;
  }
  return "none";
}

nlohmann::json Reason(ExitCode code, Delivery delivery) {
  switch (code) {
    case ExitCode::Done:
      return nullptr;
    case ExitCode::BadUsage:
      return UsageErrorWritten() ? "usage" : "store";
    case ExitCode::NotFound:
      return "not_found";
    case ExitCode::NoKeyboard:
      return delivery == Delivery::NotTaken ? "not_taken" : "no_keyboard";
    case ExitCode::Refused:
      return "rule";
  }
  return nullptr;
}

}  // namespace

nlohmann::json ResultObject(const std::string& command, ExitCode code, const Session* session) {
  const Delivery delivery = session != nullptr ? session->LastDelivery() : Delivery::None;
  const bool sendOnly = session != nullptr && session->SendOnly();
  // A change the keyboard did not take stays stored: only then is a failed
  // run's change in the settings.
  const bool stored = !sendOnly && session != nullptr &&
                      (code == ExitCode::Done || (code == ExitCode::NoKeyboard && delivery == Delivery::NotTaken));
  nlohmann::json result = session != nullptr ? session->Details() : nlohmann::json::object();
  result["ok"] = code == ExitCode::Done;
  result["exit_code"] = ToInt(code);
  result["command"] = command;
  result["reason"] = Reason(code, delivery);
  result["stored"] = stored;
  result["sent"] = delivery == Delivery::Sent;
  result["delivery"] = DeliveryWord(delivery);
  result["messages"] = MessagesWritten();
  return result;
}
