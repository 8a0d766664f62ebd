#pragma once
// Lighting1.SetMode's arguments, (name, a{sv} options), read into the
// light request the keyboard core checks.  Only the form is checked here
// (a number where a number goes, a boolean for colourful, known option
// names); what the values mean is the core's to say.  Any thread.
#include <dbus/dbus.h>

#include "app/service/LightRequest.h"

namespace bus {

// Fills `request` from `call`; null when every option was read, else the
// error reply to send (InvalidArgs, naming the option).
DBusMessage* ReadLightRequest(DBusMessage* call, LightRequest& request);

}  // namespace bus
