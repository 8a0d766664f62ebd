#include "platform/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>

namespace platform {

std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  // systemd's user bus, where the variable was not passed on.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    const std::string path = std::string(runtime) + "/bus";
    struct stat info{};
    if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + path;
  }
  return {};
}

void ForEachVariantEntry(DBusMessageIter* dict, const std::function<void(const char* key, DBusMessageIter* variant)>& entry) {
  if (dbus_message_iter_get_arg_type(dict) != DBUS_TYPE_ARRAY) return;
  DBusMessageIter entries;
  dbus_message_iter_recurse(dict, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
    DBusMessageIter pair;
    DBusMessageIter variant;
    const char* key = nullptr;
    dbus_message_iter_recurse(&entries, &pair);
    if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) continue;
    dbus_message_iter_get_basic(&pair, &key);
    dbus_message_iter_next(&pair);
    if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_VARIANT) continue;
    dbus_message_iter_recurse(&pair, &variant);
    entry(key, &variant);
  }
}

}  // namespace platform
