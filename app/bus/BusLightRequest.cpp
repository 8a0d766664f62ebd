#include "app/bus/BusLightRequest.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/bus/BusCalls.h"
#include "app/bus/BusInterfaces.h"
#include "platform/SessionBus.h"

namespace bus {

namespace {

// A number of a{sv} as any integer type a client sends it; nothing for
// another type.
std::optional<int> VariantNumber(DBusMessageIter* variant) {
  switch (dbus_message_iter_get_arg_type(variant)) {
    case DBUS_TYPE_BYTE: {
      unsigned char value = 0;
      dbus_message_iter_get_basic(variant, &value);
      return value;
    }
    case DBUS_TYPE_INT16:
    case DBUS_TYPE_UINT16: {
      dbus_uint16_t value = 0;
      dbus_message_iter_get_basic(variant, &value);
      return dbus_message_iter_get_arg_type(variant) == DBUS_TYPE_INT16 ? static_cast<int16_t>(value) : value;
    }
    case DBUS_TYPE_INT32:
    case DBUS_TYPE_UINT32: {
      dbus_uint32_t value = 0;
      dbus_message_iter_get_basic(variant, &value);
      if (dbus_message_iter_get_arg_type(variant) == DBUS_TYPE_UINT32 && value > 0x7FFFFFFFu) return -1;
      return static_cast<int>(value);
    }
    case DBUS_TYPE_INT64:
    case DBUS_TYPE_UINT64: {
      dbus_uint64_t value = 0;
      dbus_message_iter_get_basic(variant, &value);
      return value > 0x7FFFFFFFu ? -1 : static_cast<int>(value);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> VariantText(DBusMessageIter* variant) {
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_STRING) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(variant, &text);
  return std::string(text);
}

}  // namespace

DBusMessage* ReadLightRequest(DBusMessage* call, LightRequest& request) {
  DBusMessageIter args;
  dbus_message_iter_init(call, &args);
  if (dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
    return ErrorReply(call, error::kInvalidArgs, "SetMode takes a mode name and options (sa{sv})");
  }
  const char* word = nullptr;
  dbus_message_iter_get_basic(&args, &word);
  request.mode = word;
  dbus_message_iter_next(&args);
  // The first option that cannot be read answers the call.
  DBusMessage* refused = nullptr;
  platform::ForEachVariantEntry(&args, [&](const char* key, DBusMessageIter* variant) {
    if (refused) return;
    const std::string option = key;
    auto number = [&](std::optional<int>& field) {
      field = VariantNumber(variant);
      if (!field) refused = ErrorReply(call, error::kInvalidArgs, option + " is a number");
    };
    if (option == "brightness") {
      number(request.brightness);
    } else if (option == "speed") {
      number(request.speed);
    } else if (option == "preset") {
      number(request.preset);
    } else if (option == "colourful" || option == "colorful") {
      if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_BOOLEAN) {
        refused = ErrorReply(call, error::kInvalidArgs, option + " is true or false");
      } else {
        dbus_bool_t on = FALSE;
        dbus_message_iter_get_basic(variant, &on);
        request.colourful = on != FALSE;
      }
    } else if (option == "colour" || option == "color") {
      request.colour = VariantText(variant).value_or("");
    } else if (option == "direction") {
      request.direction = VariantText(variant).value_or("");
    } else {
      refused = ErrorReply(call, error::kInvalidArgs,
                           "unknown option " + option + " (brightness, speed, direction, colour, preset, colourful)");
    }
  });
  return refused;
}

}  // namespace bus
