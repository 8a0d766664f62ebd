#pragma once
// A private libdbus connection of its own, read on a thread of its own that
// sleeps in poll on the bus socket and an event descriptor (no wake-up
// while nothing happens), handing every signal to one handler.  The session
// watcher keeps one on the system bus and one on the session bus.
//
// Threads: Open, Call and AddMatch before Run, or on the reading thread
// (from the handler); the handler runs on the reading thread.  The
// destructor stops the thread, waits for it and closes the connection.
#include <dbus/dbus.h>

#include <functional>
#include <string>
#include <thread>

namespace platform {

class SignalBus {
 public:
  using Handler = std::function<void(DBusMessage* signal)>;

  SignalBus() = default;
  ~SignalBus();
  SignalBus(const SignalBus&) = delete;
  SignalBus& operator=(const SignalBus&) = delete;

  // Connects and registers; false (and nothing held) when there is no bus.
  bool Open(const std::string& address);
  // A method call that waits for its reply (at most `timeoutMs`); the
  // reply, which the caller unrefs, or null on any error.
  DBusMessage* Call(DBusMessage* call, int timeoutMs = 2000);
  void AddMatch(const std::string& rule);
  // Whether `name` has an owner on the bus now.
  bool HasOwner(const char* name);
  // Starts reading; `handler` hears each signal.
  void Run(Handler handler);

 private:
  static DBusHandlerResult Filter(DBusConnection* connection, DBusMessage* message, void* data);
  void ReadLoop();

  DBusConnection* m_connection = nullptr;
  Handler m_handler;
  int m_stop = -1;
  std::thread m_thread;
};

}  // namespace platform
