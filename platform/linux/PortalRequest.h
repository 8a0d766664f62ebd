#pragma once
// Questions to the freedesktop desktop portal (org.freedesktop.portal.Desktop
// on the session bus) through libdbus, the one D-Bus library the program
// uses.  A portal method that needs the user's answer returns at once with
// the path of a Request object and answers later with that object's
// Response signal; PortalBus subscribes to the signal before it calls, so
// that an answer faster than the method's own reply is not lost, and waits
// for it with a deadline and a way to give up (which closes the request, so
// the desktop takes its question away).
//
// Thread rules: a PortalBus and everything it returns belong to the thread
// that opened it.
#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DBusMessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using DBusMessageHandle = std::unique_ptr<DBusMessage, DBusMessageUnref>;

struct DBusPendingUnref {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};
using DBusPendingHandle = std::unique_ptr<DBusPendingCall, DBusPendingUnref>;

// A private connection: closed, then released.
struct DBusConnectionClose {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using DBusConnectionHandle = std::unique_ptr<DBusConnection, DBusConnectionClose>;

inline constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// One stream of a started screen cast.
struct PortalStream {
  std::uint32_t node = 0;  // the PipeWire node to connect to
  int width = 0, height = 0;
  std::uint32_t sourceType = 0;
};

// What a Response signal (or any a{sv} of results) says that the program
// reads; everything else in it is passed over.
struct PortalResults {
  std::uint32_t response = 2;  // 0 answered, 1 the user cancelled, 2 other
  std::vector<std::string> uris;
  std::string sessionHandle;
  std::string restoreToken;
  std::vector<PortalStream> streams;
};

// Reads a Response signal's (u, a{sv}).  False when the message is not of
// that shape; keys of unexpected types are passed over, not taken.
bool ReadPortalResponse(DBusMessage* message, PortalResults& results);
// Reads one a{sv} at `iter` into `results`.
bool ReadPortalVardict(DBusMessageIter* iter, PortalResults& results);

// Appends {key: variant} entries to an open a{sv} container.
void AppendVardictString(DBusMessageIter* dict, const char* key, const std::string& value);
void AppendVardictUint(DBusMessageIter* dict, const char* key, std::uint32_t value);
void AppendVardictBool(DBusMessageIter* dict, const char* key, bool value);

enum class PortalOutcome {
  Answered,   // the Response came; see `results.response`
  Failed,     // the call was refused (no portal, no such interface, error)
  Vanished,   // the portal left the bus before it answered
  TimedOut,   // the deadline passed; the request has been closed
  GivenUp,    // the caller gave up; the request has been closed
};

struct PortalAnswer {
  PortalOutcome outcome = PortalOutcome::Failed;
  PortalResults results;
};

class PortalBus {
 public:
  // A private connection to the session bus; null when no session bus is
  // known (none is started for a question) or it cannot be reached.
  static std::unique_ptr<PortalBus> Open();
  ~PortalBus();
  PortalBus(const PortalBus&) = delete;
  PortalBus& operator=(const PortalBus&) = delete;

  DBusConnection* Connection() const { return m_connection.get(); }

  // A handle_token not used before by this process.
  static std::string NewToken();
  // The Request (or Session) object path the portal makes for `token`.
  std::string HandlePath(const char* kind, const std::string& token) const;

  // Sends `call` (whose options carry handle_token = `token`) and waits for
  // its Response.  `wait`, when given, is called between looks at the bus
  // (a UI pump); otherwise the bus is watched for 100 ms at a time.  The
  // wait ends at `deadline` (none: no limit) or when `giveUp` says so.
  PortalAnswer Request(DBusMessageHandle call, const std::string& token,
                       std::optional<std::chrono::steady_clock::time_point> deadline,
                       const std::function<bool()>& giveUp, const std::function<void()>& wait = {});

  // A plain method call and its reply; null on an error or after
  // `timeoutMs`.
  DBusMessageHandle Call(DBusMessageHandle call, int timeoutMs);
  // Sends without waiting for a reply.
  void Send(DBusMessageHandle message);

  // Watches `path` for the portal's Session.Closed; Closed() tells whether
  // it came, after Poll() has read what the bus holds.
  void WatchSession(const std::string& path);
  void Poll();
  bool SessionClosed() const { return m_sessionClosed; }
  bool PortalGone() const { return m_portalGone; }

 private:
  explicit PortalBus(DBusConnectionHandle connection);
  static DBusHandlerResult OnMessage(DBusConnection*, DBusMessage* message, void* data);
  void AddMatch(const std::string& rule);
  void RemoveMatch(const std::string& rule);

  DBusConnectionHandle m_connection;
  std::string m_requestPath;  // the request being waited for
  std::optional<PortalResults> m_response;
  std::string m_sessionPath;
  bool m_sessionClosed = false;
  bool m_portalGone = false;
  std::vector<std::string> m_matches;
};

}  // namespace platform
