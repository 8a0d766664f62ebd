#include "ProgramBus.h"

#include <filesystem>

#include "Output.h"
#include "Session.h"
#include "platform/SessionBus.h"


ProgramBus::~ProgramBus() {
  if (m_connection) {
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
  }
}

bool ProgramBus::Reach() {
  if (m_connection) return true;
  const std::string address = platform::SessionBusAddress();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  m_connection = dbus_connection_open_private(address.c_str(), &error);
  if (!m_connection) {
    dbus_error_free(&error);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
  const bool owned = dbus_bus_register(m_connection, &error) && dbus_bus_name_has_owner(m_connection, kName, &error);
  dbus_error_free(&error);
  if (!owned) {
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
  }
  return owned;
}

ProgramBus::Answer ProgramBus::Send(DBusMessage* call, int timeoutMs) {
  Answer answer;
  DBusError error;
  dbus_error_init(&error);
  answer.reply = dbus_connection_send_with_reply_and_block(m_connection, call, timeoutMs, &error);
  dbus_message_unref(call);
  if (!answer.reply) {
    answer.errorName = error.name ? error.name : "org.freedesktop.DBus.Error.Failed";
    answer.errorText = error.message ? error.message : "";
    answer.unanswered = answer.errorName == "org.freedesktop.DBus.Error.NoReply" ||
                        answer.errorName == "org.freedesktop.DBus.Error.Disconnected" ||
                        answer.errorName == "org.freedesktop.DBus.Error.ServiceUnknown";
    if (answer.unanswered) answer.errorText = UnansweredText();
  }
  dbus_error_free(&error);
  return answer;
}

bool ProgramBus::ReadProperty(const char* interface, const char* property, int type, void* value) {
  Answer answer = Call("org.freedesktop.DBus.Properties", "Get", [&](DBusMessage* call) {
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
  });
  if (!answer.reply) return false;
  DBusMessageIter args;
  DBusMessageIter variant;
  bool read = false;
  if (dbus_message_iter_init(answer.reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&args, &variant);
    if (dbus_message_iter_get_arg_type(&variant) == type) {
      dbus_message_iter_get_basic(&variant, value);
      read = true;
    }
  }
  dbus_message_unref(answer.reply);
  return read;
}

bool ProgramBus::ReadBool(const char* interface, const char* property, bool& value) {
  dbus_bool_t flag = FALSE;
  if (!ReadProperty(interface, property, DBUS_TYPE_BOOLEAN, &flag)) return false;
  value = flag != FALSE;
  return true;
}

bool ProgramBus::ReadInt(const char* interface, const char* property, int& value) {
  dbus_int32_t number = 0;
  if (!ReadProperty(interface, property, DBUS_TYPE_INT32, &number)) return false;
  value = number;
  return true;
}

namespace {

nlohmann::json VariantValue(DBusMessageIter* variant) {
  switch (dbus_message_iter_get_arg_type(variant)) {
    case DBUS_TYPE_BOOLEAN: {
      dbus_bool_t value = FALSE;
      dbus_message_iter_get_basic(variant, &value);
      return value != FALSE;
    }
    case DBUS_TYPE_INT32: {
      dbus_int32_t value = 0;
      dbus_message_iter_get_basic(variant, &value);
      return value;
    }
    case DBUS_TYPE_STRING: {
      const char* value = nullptr;
      dbus_message_iter_get_basic(variant, &value);
      return std::string(value);
    }
    default:
      return nullptr;
  }
}

}  // namespace

void ProgramBus::Follow(const std::function<void(const Change&)>& changed) {
  const std::string properties = std::string("type='signal',sender='") + kName + "',path='" + kPath +
                                 "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'";
  const std::string owner = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                            kName + "'";
  dbus_bus_add_match(m_connection, properties.c_str(), nullptr);
  dbus_bus_add_match(m_connection, owner.c_str(), nullptr);
  // The name may have gone between Reach and the matches.
  if (!dbus_bus_name_has_owner(m_connection, kName, nullptr)) return;
  while (dbus_connection_read_write(m_connection, -1)) {
    while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
      if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        const bool gone = dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                                DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
                          *after == '\0';
        dbus_message_unref(message);
        if (gone) return;
        continue;
      }
      if (dbus_message_is_signal(message, "org.freedesktop.DBus.Properties", "PropertiesChanged")) {
        Change change;
        DBusMessageIter args;
        const char* interface = nullptr;
        if (dbus_message_iter_init(message, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
          dbus_message_iter_get_basic(&args, &interface);
          change.interface = interface;
          dbus_message_iter_next(&args);
          platform::ForEachVariantEntry(&args, [&change](const char* key, DBusMessageIter* variant) {
            change.values[key] = VariantValue(variant);
          });
          changed(change);
        }
      }
      dbus_message_unref(message);
    }
  }
}

ExitCode ProgramBus::Took(Session& session, Answer& answer) {
  if (answer.reply) dbus_message_unref(answer.reply);
  answer.reply = nullptr;
  Session::ProgramDelivery delivery;
  // The program answers once its worker has run the writes this change
  // queued, so the tool can say whether the keyboard took them.
  Answer said = Call("org.kestrel.Keyboard1", "Delivery", [](DBusMessage*) {}, kDeliveryTimeoutMs);
  if (said.reply) {
    const char* outcome = nullptr;
    dbus_int32_t failed = 0;
    dbus_int32_t transfers = 0;
    if (dbus_message_get_args(said.reply, nullptr, DBUS_TYPE_STRING, &outcome, DBUS_TYPE_INT32, &failed,
                              DBUS_TYPE_INT32, &transfers, DBUS_TYPE_INVALID)) {
      delivery.outcome = outcome;
      delivery.failed = failed;
      delivery.transfers = transfers;
    }
    dbus_message_unref(said.reply);
  }
  delivery.programEnded = !said.reply && !StillRuns();
  ReadBool("org.kestrel.Keyboard1", "Connected", delivery.connected);
  ReadBool("org.kestrel.Keyboard1", "Accessible", delivery.accessible);
  session.NoteChangedByProgram(delivery);
  return ExitCode::Done;
}

ExitCode ProgramBus::Refusal(const Answer& answer, const std::string& what) {
  const std::string& name = answer.errorName;
  const std::string kind = name.substr(name.rfind('.') + 1);
  if (kind.rfind("NoSuch", 0) == 0) return NotFound(what);
  if (kind == "LimitReached" || kind == "Refused") {
    PrintMessage(answer.errorText);
    return ExitCode::Refused;
  }
  if (kind == "StoreRefused") {
    PrintMessage(what + ": the settings database could not store the change; nothing changed");
    return ExitCode::BadUsage;
  }
  PrintMessage(answer.unanswered ? answer.errorText : "the running Kestrel did not take the change: " + answer.errorText);
  return ExitCode::BadUsage;
}

bool ProgramBus::StillRuns() { return dbus_bus_name_has_owner(m_connection, kName, nullptr) != FALSE; }

std::string ProgramBus::UnansweredText() {
  // The bus's own words ("Message recipient disconnected from message bus
  // without replying") tell the user nothing; what happened does.  Either
  // way the change may have been made: the store says.
  if (!StillRuns()) return "Kestrel ended before it answered; the settings it holds now tell whether the change was made";
  return "Kestrel did not answer in time; it may still make the change";
}

ExitCode ProgramBus::CoreRefusal(const Answer& answer) {
  const std::string kind = answer.errorName.substr(answer.errorName.rfind('.') + 1);
  if (kind.rfind("NoSuch", 0) == 0) {
    PrintMessage(answer.errorText);
    return ExitCode::NotFound;
  }
  if (kind == "InvalidArgs" || kind == "StoreRefused") {
    PrintMessage(answer.errorText);
    if (kind == "InvalidArgs") MarkUsageError();
    return ExitCode::BadUsage;
  }
  if (kind == "Refused" || kind == "LimitReached") {
    PrintMessage(answer.errorText);
    return ExitCode::Refused;
  }
  if (kind == "NotConnected") {
    PrintMessage(answer.errorText);
    return ExitCode::NoKeyboard;
  }
  PrintMessage(answer.unanswered ? answer.errorText : "the running Kestrel did not take the change: " + answer.errorText);
  return ExitCode::BadUsage;
}

int ProgramBus::Number(const Answer& answer) {
  dbus_int32_t number = 0;
  if (answer.reply && !dbus_message_get_args(answer.reply, nullptr, DBUS_TYPE_INT32, &number, DBUS_TYPE_INVALID)) {
    number = 0;
  }
  return number;
}

ExitCode ProgramBus::ImportRefusal(const Answer& answer) {
  const std::string kind = answer.errorName.substr(answer.errorName.rfind('.') + 1);
  PrintMessage(answer.errorText);
  // As the tool's own import: a rule or a limit said no (4), or the file
  // or the store would not do (1).
  return kind == "LimitReached" || kind == "Refused" ? ExitCode::Refused : ExitCode::BadUsage;
}

std::string ProgramBus::Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}
