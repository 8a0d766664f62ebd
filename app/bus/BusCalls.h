#pragma once
// The bus methods' work, on the UI thread: a light change, a profile
// choice, a key assignment and a profile's import or export go to the
// keyboard core (KeyboardService), which checks, stores and queues them as
// for every other door; the other methods go through the rules the window
// uses (ProfileRules, MacroRules).  Each change is shown in the window at
// once and queued to the worker exactly as a change made in the window (a
// key change marks only that key as changed).
// Nothing a method refuses is stored in part: the rules run each change
// in one transaction.
#include <dbus/dbus.h>

#include <string>

#include "app/service/ServiceResult.h"
#include "lighting/SessionLight.h"
#include "store/ProfileFile.h"
#include "store/RuleResult.h"

class KeyboardDlg;

namespace bus {

// What the properties say; published by the UI thread, read by the bus
// thread.
struct PublishedState {
  bool connected = false;
  std::string connectionMode;
  std::string deviceName;
  bool accessible = true;
  int currentProfile = 0;
  int lightMode = 0;
  bool directClaimed = false;
  // The port the lighting-program server listens on; 0 while it does not.
  int lightingProgramsPort = 0;
  // The light that follows the session, as SessionLightWord spells it.
  std::string suspendLight;
  std::string shutdownLight;
  std::string lockLight;
  int idleMinutes = 0;

  bool operator==(const PublishedState&) const = default;
};

// The session-light choices as the Session1 properties show them.
void AddSessionLight(PublishedState& state, const SessionLightChoices& choices);

// A reply with the error `name` and the human text `text`.
DBusMessage* ErrorReply(DBusMessage* call, const char* name, const std::string& text);

class BusCalls {
 public:
  explicit BusCalls(KeyboardDlg& window) : m_window(window) {}

  // The reply to `call` (whose arguments have the method's types); a
  // method return or an error.  UI thread.
  DBusMessage* Run(DBusMessage* call);
  PublishedState CurrentState();
  // The reply to a Profiles1.Import whose file `checked` (read off the UI
  // thread with CheckProfileFile) refused, as Run would give it.
  DBusMessage* ImportRefused(DBusMessage* call, const ProfileImport& checked);

 private:
  DBusMessage* Profiles(DBusMessage* call, const std::string& member);
  // Which programs make a profile current (ActivationRules).
  DBusMessage* Rules(DBusMessage* call, const std::string& member);
  DBusMessage* Keys(DBusMessage* call, const std::string& member);
  DBusMessage* Lighting(DBusMessage* call, const std::string& member);
  DBusMessage* Macros(DBusMessage* call, const std::string& member);
  // The light while asleep, shut down, locked or idle (BusSessionCalls.cpp).
  DBusMessage* Session(DBusMessage* call, const std::string& member);
  DBusMessage* KeyColours(DBusMessage* call);
  DBusMessage* Scheme(DBusMessage* call);
  DBusMessage* Keyboard(DBusMessage* call, const std::string& member);
  // Empty `profile` (0): the current one.  0 when it does not exist.
  int ProfileOrCurrent(int profile);
  std::wstring Text(int id) const;
  // The reply to a rule's refusal, failure or unknown target.
  DBusMessage* RuleError(DBusMessage* call, const RuleResult& result, const std::string& what);
  // The keyboard core's answer as the bus gives it: an empty reply, or the
  // error its outcome names with its text.
  DBusMessage* ServiceReply(DBusMessage* call, const ServiceResult& result);

  KeyboardDlg& m_window;
};

}  // namespace bus
