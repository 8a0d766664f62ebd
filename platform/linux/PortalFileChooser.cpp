#include "platform/linux/PortalFileChooser.h"

#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>

#include "platform/TextConvert.h"
#include "platform/linux/PortalRequest.h"

namespace platform {

namespace {

constexpr char kChooserInterface[] = "org.freedesktop.portal.FileChooser";

// (sa(us)): the one filter, a glob pattern (type 0).
void AppendFilter(DBusMessageIter* into, const std::string& name, const std::string& pattern) {
  DBusMessageIter filter, patterns, entry;
  dbus_message_iter_open_container(into, DBUS_TYPE_STRUCT, nullptr, &filter);
  const char* text = name.c_str();
  dbus_message_iter_append_basic(&filter, DBUS_TYPE_STRING, &text);
  dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
  dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &entry);
  const dbus_uint32_t glob = 0;
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_UINT32, &glob);
  const char* globText = pattern.c_str();
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &globText);
  dbus_message_iter_close_container(&patterns, &entry);
  dbus_message_iter_close_container(&filter, &patterns);
  dbus_message_iter_close_container(into, &filter);
}

void AppendOptions(DBusMessageIter* args, const DesktopFileQuestion& question, const std::string& token) {
  DBusMessageIter options, entry, variant, array;
  dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &options);
  AppendVardictString(&options, "handle_token", token);
  AppendVardictBool(&options, "modal", true);
  const std::string filterName = ToUtf8(question.filterName);
  const std::string pattern = ToUtf8(question.pattern);
  const char* key = "filters";
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a(sa(us))", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &array);
  AppendFilter(&array, filterName, pattern);
  dbus_message_iter_close_container(&variant, &array);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&options, &entry);
  key = "current_filter";
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "(sa(us))", &variant);
  AppendFilter(&variant, filterName, pattern);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&options, &entry);
  if (question.save) AppendVardictString(&options, "current_name", ToUtf8(question.name));
  if (!question.folder.empty()) {
    // A byte string with its terminating zero, as the portal reads paths.
    const std::string folder = ToUtf8(question.folder);
    key = "current_folder";
    dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "ay", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &array);
    const char* bytes = folder.c_str();
    dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &bytes, static_cast<int>(folder.size() + 1));
    dbus_message_iter_close_container(&variant, &array);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&options, &entry);
  }
  dbus_message_iter_close_container(args, &options);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A local file: URI to its path; empty for anything else (another host, a
// bad escape, an escaped zero).
std::string PathOfFileUri(const std::string& uri) {
  constexpr char kScheme[] = "file://";
  if (uri.compare(0, std::strlen(kScheme), kScheme) != 0) return {};
  std::string rest = uri.substr(std::strlen(kScheme));
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return {};
    const int high = HexValue(rest[i + 1]), low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

}  // namespace

DesktopChoice AskPortalForFile(const DesktopFileQuestion& question, std::wstring& path,
                               const std::function<void()>& wait) {
  // A private connection: the portal ties the request to it, and nothing of
  // it outlives the question.
  std::unique_ptr<PortalBus> bus = PortalBus::Open();
  if (!bus) return DesktopChoice::Unavailable;
  const std::string token = PortalBus::NewToken();
  DBusMessageHandle call(dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface,
                                                      question.save ? "SaveFile" : "OpenFile"));
  if (!call) return DesktopChoice::Unavailable;
  std::string parent;
  if (question.parentWindow) {
    char text[32];
    std::snprintf(text, sizeof text, "x11:%lx", question.parentWindow);
    parent = text;
  }
  const std::string title = ToUtf8(question.title);
  DBusMessageIter args;
  dbus_message_iter_init_append(call.get(), &args);
  const char* parentText = parent.c_str();
  const char* titleText = title.c_str();
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parentText);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &titleText);
  AppendOptions(&args, question, token);
  // The user may take as long as they like; the portal going away ends it.
  const PortalAnswer answer = bus->Request(std::move(call), token, std::nullopt, {}, wait);
  if (answer.outcome != PortalOutcome::Answered) return DesktopChoice::Unavailable;
  if (answer.results.response == 1) return DesktopChoice::Cancelled;
  if (answer.results.response != 0) return DesktopChoice::Unavailable;
  if (answer.results.uris.empty()) return DesktopChoice::Cancelled;
  const std::string file = PathOfFileUri(answer.results.uris.front());
  if (file.empty()) return DesktopChoice::Cancelled;
  path = FromUtf8(file);
  return DesktopChoice::Chosen;
}

}  // namespace platform
