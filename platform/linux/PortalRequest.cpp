#include "platform/linux/PortalRequest.h"

#include "platform/SessionBus.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
constexpr int kCallTimeoutMs = 5000;
constexpr int kSliceMs = 100;

// The session bus's address, read afresh for each connection (libdbus's
// own session bus lookup keeps the first address it read for the life of
// the process); empty when none is known, since libdbus would otherwise
// start a bus of its own, which a question must not do.
std::string SessionBusAddressNow() { return SessionBusAddress(); }

// The string inside a variant or a plain string/object path at `iter`.
bool ReadText(DBusMessageIter* iter, std::string& text) {
  const int type = dbus_message_iter_get_arg_type(iter);
  if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) return false;
  const char* value = nullptr;
  dbus_message_iter_get_basic(iter, &value);
  text = value ? value : "";
  return true;
}

bool ReadIntPair(DBusMessageIter* iter, int& first, int& second) {
  if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRUCT) return false;
  DBusMessageIter fields;
  dbus_message_iter_recurse(iter, &fields);
  dbus_int32_t values[2] = {0, 0};
  for (dbus_int32_t& value : values) {
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_INT32) return false;
    dbus_message_iter_get_basic(&fields, &value);
    dbus_message_iter_next(&fields);
  }
  first = values[0];
  second = values[1];
  return true;
}

// Hands each entry of the a{sv} at `dict` to `take` as its key and the
// inside of its variant; an entry of another shape is passed over.  False
// when `dict` is not an a{sv} at all.
template <typename Take>
bool ForEachVardictEntry(DBusMessageIter* dict, Take take) {
  if (dbus_message_iter_get_arg_type(dict) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(dict) != DBUS_TYPE_DICT_ENTRY) {
    return false;
  }
  DBusMessageIter entries;
  dbus_message_iter_recurse(dict, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&entries, &entry);
    std::string key;
    if (!ReadText(&entry, key) || !dbus_message_iter_next(&entry)) continue;
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
    dbus_message_iter_recurse(&entry, &value);
    take(key, &value);
  }
  return true;
}

// One stream's properties: only the size and the source type matter here.
void ReadStreamProperties(DBusMessageIter* dict, PortalStream& stream) {
  ForEachVardictEntry(dict, [&](const std::string& key, DBusMessageIter* value) {
    if (key == "size") {
      int width = 0, height = 0;
      if (ReadIntPair(value, width, height) && width > 0 && height > 0) {
        stream.width = width;
        stream.height = height;
      }
    } else if (key == "source_type" && dbus_message_iter_get_arg_type(value) == DBUS_TYPE_UINT32) {
      dbus_uint32_t type = 0;
      dbus_message_iter_get_basic(value, &type);
      stream.sourceType = type;
    }
  });
}

// a(ua{sv}): each stream's node and its properties.
void ReadStreams(DBusMessageIter* value, std::vector<PortalStream>& streams) {
  if (dbus_message_iter_get_arg_type(value) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(value) != DBUS_TYPE_STRUCT) {
    return;
  }
  DBusMessageIter items;
  dbus_message_iter_recurse(value, &items);
  for (; dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&items)) {
    DBusMessageIter fields;
    dbus_message_iter_recurse(&items, &fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_UINT32) continue;
    PortalStream stream;
    dbus_uint32_t node = 0;
    dbus_message_iter_get_basic(&fields, &node);
    stream.node = node;
    if (dbus_message_iter_next(&fields)) ReadStreamProperties(&fields, stream);
    streams.push_back(stream);
  }
}

void ReadStrings(DBusMessageIter* value, std::vector<std::string>& strings) {
  if (dbus_message_iter_get_arg_type(value) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(value) != DBUS_TYPE_STRING) {
    return;
  }
  DBusMessageIter items;
  dbus_message_iter_recurse(value, &items);
  for (std::string text; ReadText(&items, text); dbus_message_iter_next(&items)) strings.push_back(text);
}

void AppendVariant(DBusMessageIter* dict, const char* key, int type, const char* signature, const void* value) {
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

std::string MatchFor(const char* interface, const char* member, const std::string& path) {
  return std::string("type='signal',sender='") + kPortalName + "',interface='" + interface + "',member='" + member +
         "',path='" + path + "'";
}

}  // namespace

bool ReadPortalVardict(DBusMessageIter* iter, PortalResults& results) {
  return ForEachVardictEntry(iter, [&](const std::string& key, DBusMessageIter* value) {
    if (key == "uris") {
      ReadStrings(value, results.uris);
    } else if (key == "session_handle") {
      ReadText(value, results.sessionHandle);
    } else if (key == "restore_token") {
      ReadText(value, results.restoreToken);
    } else if (key == "streams") {
      ReadStreams(value, results.streams);
    }
  });
}

bool ReadPortalResponse(DBusMessage* message, PortalResults& results) {
  DBusMessageIter iter;
  if (!dbus_message_iter_init(message, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) {
    return false;
  }
  dbus_uint32_t response = 2;
  dbus_message_iter_get_basic(&iter, &response);
  results.response = response;
  if (!dbus_message_iter_next(&iter)) return true;
  return ReadPortalVardict(&iter, results);
}

void AppendVardictString(DBusMessageIter* dict, const char* key, const std::string& value) {
  const char* text = value.c_str();
  AppendVariant(dict, key, DBUS_TYPE_STRING, DBUS_TYPE_STRING_AS_STRING, &text);
}

void AppendVardictUint(DBusMessageIter* dict, const char* key, std::uint32_t value) {
  const dbus_uint32_t number = value;
  AppendVariant(dict, key, DBUS_TYPE_UINT32, DBUS_TYPE_UINT32_AS_STRING, &number);
}

void AppendVardictBool(DBusMessageIter* dict, const char* key, bool value) {
  const dbus_bool_t flag = value ? TRUE : FALSE;
  AppendVariant(dict, key, DBUS_TYPE_BOOLEAN, DBUS_TYPE_BOOLEAN_AS_STRING, &flag);
}

std::unique_ptr<PortalBus> PortalBus::Open() {
  const std::string address = SessionBusAddressNow();
  if (address.empty()) return nullptr;
  dbus_threads_init_default();
  DBusError error;
  dbus_error_init(&error);
  DBusConnectionHandle connection(dbus_connection_open_private(address.c_str(), &error));
  if (connection) dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
  const bool registered = connection && dbus_bus_register(connection.get(), &error);
  dbus_error_free(&error);
  if (!registered) return nullptr;
  return std::unique_ptr<PortalBus>(new PortalBus(std::move(connection)));
}

PortalBus::PortalBus(DBusConnectionHandle connection) : m_connection(std::move(connection)) {
  dbus_connection_add_filter(m_connection.get(), &PortalBus::OnMessage, this, nullptr);
  // The portal leaving the bus ends every wait for its answer.
  AddMatch(std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='") +
           kPortalName + "'");
}

PortalBus::~PortalBus() {
  dbus_connection_remove_filter(m_connection.get(), &PortalBus::OnMessage, this);
}

std::string PortalBus::NewToken() {
  static std::atomic<unsigned> serial{0};
  return "kestrel" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
}

std::string PortalBus::HandlePath(const char* kind, const std::string& token) const {
  // The portal names its objects after the caller's unique name, without
  // the ':' and with '_' for '.'.
  const char* unique = dbus_bus_get_unique_name(m_connection.get());
  std::string sender = unique ? unique : "";
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  std::replace(sender.begin(), sender.end(), '.', '_');
  return std::string(kPortalPath) + "/" + kind + "/" + sender + "/" + token;
}

void PortalBus::AddMatch(const std::string& rule) {
  dbus_bus_add_match(m_connection.get(), rule.c_str(), nullptr);
  m_matches.push_back(rule);
}

void PortalBus::RemoveMatch(const std::string& rule) {
  const auto found = std::find(m_matches.begin(), m_matches.end(), rule);
  if (found == m_matches.end()) return;
  dbus_bus_remove_match(m_connection.get(), rule.c_str(), nullptr);
  m_matches.erase(found);
}

DBusHandlerResult PortalBus::OnMessage(DBusConnection*, DBusMessage* message, void* data) {
  auto* self = static_cast<PortalBus*>(data);
  const char* path = dbus_message_get_path(message);
  if (dbus_message_is_signal(message, kRequestInterface, "Response") && path && self->m_requestPath == path) {
    PortalResults results;
    if (ReadPortalResponse(message, results)) self->m_response = std::move(results);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (dbus_message_is_signal(message, kSessionInterface, "Closed") && path && self->m_sessionPath == path) {
    self->m_sessionClosed = true;
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                              DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
        std::strcmp(name, kPortalName) == 0 && *before && !*after) {
      self->m_portalGone = true;
    }
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

PortalAnswer PortalBus::Request(DBusMessageHandle call, const std::string& token,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                const std::function<bool()>& giveUp, const std::function<void()>& wait) {
  PortalAnswer answer;
  DBusConnection* bus = m_connection.get();
  m_response.reset();
  m_portalGone = false;
  m_requestPath = HandlePath("request", token);
  // Subscribed before the call, so that an answer cannot come first.
  std::string rule = MatchFor(kRequestInterface, "Response", m_requestPath);
  AddMatch(rule);
  const auto finish = [&](PortalOutcome outcome) {
    RemoveMatch(rule);
    if (outcome == PortalOutcome::TimedOut || outcome == PortalOutcome::GivenUp) {
      // Closing the request takes the desktop's question away.
      DBusMessageHandle close(
          dbus_message_new_method_call(kPortalName, m_requestPath.c_str(), kRequestInterface, "Close"));
      if (close) Send(std::move(close));
    }
    m_requestPath.clear();
    answer.outcome = outcome;
    return answer;
  };

  DBusPendingCall* raw = nullptr;
  if (!call || !dbus_connection_send_with_reply(bus, call.get(), &raw, kCallTimeoutMs) || !raw) {
    return finish(PortalOutcome::Failed);
  }
  DBusPendingHandle pending(raw);
  // Looks at the bus until `arrived` holds; otherwise what ended the wait
  // first.  Before the call has returned, a lost bus means the call failed
  // and the call's own timeout stands for the deadline; once it has
  // returned, its Response is due, and the portal going or the deadline
  // passing ends the wait as well.
  const auto waitFor = [&](const auto& arrived, bool responseDue) -> std::optional<PortalOutcome> {
    while (!arrived()) {
      if (!dbus_connection_get_is_connected(bus)) return responseDue ? PortalOutcome::Vanished : PortalOutcome::Failed;
      if (responseDue && m_portalGone) return PortalOutcome::Vanished;
      if (giveUp && giveUp()) return PortalOutcome::GivenUp;
      if (responseDue && deadline && std::chrono::steady_clock::now() >= *deadline) return PortalOutcome::TimedOut;
      if (wait) {
        dbus_connection_read_write_dispatch(bus, 0);
        while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        wait();
      } else {
        dbus_connection_read_write_dispatch(bus, kSliceMs);
      }
    }
    return std::nullopt;
  };
  if (const auto ended = waitFor([&] { return dbus_pending_call_get_completed(pending.get()); }, false)) {
    return finish(*ended);
  }
  DBusMessageHandle reply(dbus_pending_call_steal_reply(pending.get()));
  pending.reset();
  if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
    return finish(PortalOutcome::Failed);
  }
  const char* returned = nullptr;
  if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_OBJECT_PATH, &returned, DBUS_TYPE_INVALID)) {
    return finish(PortalOutcome::Failed);
  }
  if (returned && m_requestPath != returned && !m_response) {
    // An older portal names the request itself.
    RemoveMatch(rule);
    m_requestPath = returned;
    rule = MatchFor(kRequestInterface, "Response", m_requestPath);
    AddMatch(rule);
  }
  if (const auto ended = waitFor([&] { return m_response.has_value(); }, true)) return finish(*ended);
  answer.results = std::move(*m_response);
  m_response.reset();
  return finish(PortalOutcome::Answered);
}

DBusMessageHandle PortalBus::Call(DBusMessageHandle call, int timeoutMs) {
  if (!call) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply =
      dbus_connection_send_with_reply_and_block(m_connection.get(), call.get(), timeoutMs, &error);
  dbus_error_free(&error);
  return DBusMessageHandle(reply);
}

void PortalBus::Send(DBusMessageHandle message) {
  if (!message) return;
  dbus_message_set_no_reply(message.get(), TRUE);
  dbus_connection_send(m_connection.get(), message.get(), nullptr);
  dbus_connection_flush(m_connection.get());
}

void PortalBus::WatchSession(const std::string& path) {
  m_sessionPath = path;
  m_sessionClosed = false;
  AddMatch(MatchFor(kSessionInterface, "Closed", path));
}

void PortalBus::Poll() {
  DBusConnection* bus = m_connection.get();
  dbus_connection_read_write(bus, 0);
  while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  if (!dbus_connection_get_is_connected(bus)) m_portalGone = true;
}

}  // namespace platform
