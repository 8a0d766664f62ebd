#pragma once
// Values read out of libdbus messages, in one place for every watcher that
// asks a service for a property.
//
// Threads: plain functions on a message the caller holds; any thread.
#include <dbus/dbus.h>

#include <optional>

namespace platform {

// The boolean in the variant a Properties.Get reply carries; none when the
// reply holds something else.
inline std::optional<bool> VariantBoolean(DBusMessage* reply) {
  DBusMessageIter args;
  DBusMessageIter variant;
  if (!dbus_message_iter_init(reply, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT) {
    return std::nullopt;
  }
  dbus_message_iter_recurse(&args, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN) return std::nullopt;
  dbus_bool_t value = FALSE;
  dbus_message_iter_get_basic(&variant, &value);
  return value != FALSE;
}

}  // namespace platform
