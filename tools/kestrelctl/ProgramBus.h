#pragma once
// kestrelctl's way to a running Kestrel over the session bus: while the
// window runs it is the one writer of the store and the keyboard, so a
// change goes to it as a method call instead of being written here.  The
// window then sends only what changed (it knows what the keyboard holds);
// a write from here would make it send everything again.
#include <dbus/dbus.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "ExitCode.h"

class Session;

class ProgramBus {
 public:
  ProgramBus() = default;
  ~ProgramBus();
  ProgramBus(const ProgramBus&) = delete;
  ProgramBus& operator=(const ProgramBus&) = delete;

  // Whether a running Kestrel owns its bus name on the session bus.  No
  // session bus, or none that answers: false, and the tool writes the
  // store itself.
  bool Reach();

  struct Answer {
    DBusMessage* reply = nullptr;  // the method return; null on an error
    std::string errorName;         // the error's name, or "" with a reply
    std::string errorText;
  };
  // Calls `member` of `interface` with the arguments appended by
  // `append`; the caller frees the reply with dbus_message_unref.
  template <typename Append>
  Answer Call(const char* interface, const char* member, Append append) {
    DBusMessage* call = dbus_message_new_method_call(kName, kPath, interface, member);
    append(call);
    return Send(call);
  }
  // A change the program took: notes it for the delivery line.  Done.
  ExitCode Took(Session& session, Answer& answer);
  // A change the program refused or could not make: the words the tool
  // says for it done itself (`what` names the target, "key F1"), and the
  // exit code.  The error names of docs/dbus.md map to the same codes.
  static ExitCode Refusal(const Answer& answer, const std::string& what);

  // A property of the program's object; false when it cannot be read.
  bool ReadBool(const char* interface, const char* property, bool& value);

  // One announced change of the program's properties: the interface and
  // each changed property's name with its value.
  struct Change {
    std::string interface;
    nlohmann::json values = nlohmann::json::object();
  };
  // Calls `changed` for every change the program announces until it
  // leaves the bus.
  void Follow(const std::function<void(const Change&)>& changed);

 private:
  static constexpr char kName[] = "org.kestrel.Kestrel";
  static constexpr char kPath[] = "/org/kestrel/Kestrel";
  Answer Send(DBusMessage* call);

  DBusConnection* m_connection = nullptr;
};
