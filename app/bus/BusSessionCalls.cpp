// org.kestrel.Session1: what the keyboard shows while the computer sleeps,
// shuts down, is locked or idle.  The choices are stored and followed by
// the window at once, as the settings page does; the properties announce
// the change.
#include "app/KeyboardDlg.h"
#include "app/bus/BusCalls.h"
#include "app/bus/BusInterfaces.h"

namespace bus {

void AddSessionLight(PublishedState& state, const SessionLightChoices& choices) {
  state.suspendLight = SessionLightWord(choices.suspend);
  state.shutdownLight = SessionLightWord(choices.shutdown);
  state.lockLight = SessionLightWord(choices.lock);
  state.idleMinutes = choices.idleMinutes;
}

DBusMessage* BusCalls::Session(DBusMessage* call, const std::string& member) {
  SessionLightChoices choices = m_window.SessionLight();
  if (member == "SetLight") {
    const char* event = nullptr;
    const char* word = nullptr;
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &event, DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID)) {
      return ErrorReply(call, error::kInvalidArgs, "SetLight takes an event and a choice");
    }
    const std::string name = event;
    SessionLightSetting* setting = name == "suspend"    ? &choices.suspend
                                   : name == "shutdown" ? &choices.shutdown
                                   : name == "lock"     ? &choices.lock
                                                        : nullptr;
    if (!setting) return ErrorReply(call, error::kInvalidArgs, "the event is suspend, shutdown or lock");
    const auto parsed = ParseSessionLightWord(word);
    if (!parsed) return ErrorReply(call, error::kInvalidArgs, "the choice is keep, dim, off or mode:N");
    if (parsed->choice == SessionLightChoice::Mode) {
      bool offered = false;
      for (const LightModeEntry& entry : m_window.Features().light_modes) offered = offered || entry.mode == parsed->mode;
      if (!offered) return ErrorReply(call, error::kNoSuchMode, "the keyboard has no light mode " + std::to_string(parsed->mode));
    }
    *setting = *parsed;
  } else if (member == "SetIdleMinutes") {
    dbus_int32_t minutes = -1;
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &minutes, DBUS_TYPE_INVALID) || minutes < 0 ||
        minutes > SessionLightChoices::kMaxIdleMinutes) {
      return ErrorReply(call, error::kInvalidArgs, "the idle time is 1 to 60 minutes, or 0 for never");
    }
    choices.idleMinutes = minutes;
  } else {
    return ErrorReply(call, error::kUnknownMethod, "no method " + std::string(kSession) + "." + member);
  }
  if (!m_window.StoreSessionLight(choices)) {
    return ErrorReply(call, error::kStoreRefused, "the settings database could not store the choice; nothing changed");
  }
  return dbus_message_new_method_return(call);
}

}  // namespace bus
