#pragma once
// Reading a libdbus connection on a thread of its own without waking up
// while nothing happens: the thread sleeps in poll on the connection's
// socket and on an event descriptor that stops it, instead of asking the
// connection every few milliseconds whether to stop.
//
// Threads: Wait and Dispatch on the reading thread; Stop from any thread.
#include <dbus/dbus.h>

namespace platform {

class DBusWait {
 public:
  // Hooks the connection's wake-ups (messages queued by other threads,
  // data read by another thread) to the event descriptor.
  explicit DBusWait(DBusConnection* connection);
  ~DBusWait();
  DBusWait(const DBusWait&) = delete;
  DBusWait& operator=(const DBusWait&) = delete;

  // Sleeps until the bus has something or Stop is called, then reads,
  // writes and dispatches everything that is there.  False once stopped
  // or when the connection has gone.
  bool WaitAndDispatch();
  void Stop();

 private:
  static void Wake(void* data);
  static void OnDispatchStatus(DBusConnection* connection, DBusDispatchStatus status, void* data);

  DBusConnection* m_connection;
  int m_event = -1;
};

}  // namespace platform
