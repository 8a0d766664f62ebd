#pragma once
// kestrelctl's way to a running Kestrel over the session bus: while the
// window runs it is the one writer of the store and the keyboard, so a
// change goes to it as a method call instead of being written here.  The
// window then sends only what changed (it knows what the keyboard holds);
// a write from here would make it send everything again.
// kestrelctl has one thread: everything here runs on it.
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
    // The bus answered in the program's place: it ended or took too long,
    // and errorText says which.
    bool unanswered = false;
  };
  // Calls `member` of `interface` with the arguments appended by
  // `append`; the caller frees the reply with dbus_message_unref.
  template <typename Append>
  Answer Call(const char* interface, const char* member, Append append, int timeoutMs = kCallTimeoutMs) {
    DBusMessage* call = dbus_message_new_method_call(kName, kPath, interface, member);
    append(call);
    return Send(call, timeoutMs);
  }
  // A change the program took: waits (a while) for its worker to send it
  // and notes what became of it for the delivery line.  Done.
  ExitCode Took(Session& session, Answer& answer);
  // A change the program refused or could not make: the words the tool
  // says for it done itself (`what` names the target, "key F1"), and the
  // exit code.  The error names of docs/dbus.md map to the same codes.
  static ExitCode Refusal(const Answer& answer, const std::string& what);
  // A refusal of the keyboard core in the running program: its words as
  // they came (in the program's language), and the exit code the tool's
  // own core gives the same refusal (Session::Report).
  static ExitCode CoreRefusal(const Answer& answer);

  // The number a method answered with (an id), 0 when it gave none.
  static int Number(const Answer& answer);
  // An import the program refused: its message (the window's words) and
  // the exit code the tool gives the same refusal.
  static ExitCode ImportRefusal(const Answer& answer);
  // A file the program is to read or write: it takes absolute paths only,
  // since the tool's working folder means nothing to it.
  static std::string Absolute(const std::string& path);
  // Calls with the arguments given, in order (int, bool and std::string).
  template <typename... Args>
  Answer CallWith(const char* interface, const char* member, const Args&... args) {
    return Call(interface, member, [&](DBusMessage* call) {
      DBusMessageIter iter;
      dbus_message_iter_init_append(call, &iter);
      (AppendOne(&iter, args), ...);
    });
  }

  // A property of the program's object; false when it cannot be read.
  bool ReadBool(const char* interface, const char* property, bool& value);
  bool ReadInt(const char* interface, const char* property, int& value);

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
  // Long enough for a window busy with a write; a window that does not
  // answer in this time is taken as hung and the call reported as failed.
  static constexpr int kCallTimeoutMs = 10000;
  // The worker may have a write of every kind before this change's, each
  // with its pauses; a keyboard that takes longer is reported as the
  // program's to send.
  static constexpr int kDeliveryTimeoutMs = 15000;
  Answer Send(DBusMessage* call, int timeoutMs);
  // A property of D-Bus type `type` into `value` (of that type's C type).
  bool ReadProperty(const char* interface, const char* property, int type, void* value);
  // Whether the program still owns its name on the bus.
  bool StillRuns();
  // What to say of a call the bus answered in the program's place:
  // whether the program ended or only took too long.
  std::string UnansweredText();
  static void AppendOne(DBusMessageIter* iter, int value) {
    const dbus_int32_t number = value;
    dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &number);
  }
  static void AppendOne(DBusMessageIter* iter, bool value) {
    const dbus_bool_t flag = value ? TRUE : FALSE;
    dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &flag);
  }
  static void AppendOne(DBusMessageIter* iter, const std::string& value) {
    const char* text = value.c_str();
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
  }

  DBusConnection* m_connection = nullptr;
};
