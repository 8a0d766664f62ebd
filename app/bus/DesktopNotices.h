#pragma once
// Notices on the desktop (org.freedesktop.Notifications on the session
// bus): each new one takes the place of the one before it (replaces_id),
// so a run of profile changes leaves one notice on the screen, not a pile.
// They are transient: the desktop does not keep them in its history.
//
// Sending never waits on the caller's thread: notices are handed to a
// thread of their own with its own connection, which asks the
// notification daemon and remembers the id it gave.  No session bus, no
// daemon, or a daemon that answers with an error: the notice is dropped,
// nothing is told.
//
// Threads: Show from any thread (the UI thread); the destructor waits for
// the thread, at most as long as one call to the daemon may take.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

struct DesktopNotice {
  std::string summary;
  std::string body;
};

class DesktopNotices {
 public:
  // `busAddress` empty: the desktop's session bus.
  explicit DesktopNotices(std::string busAddress = {});
  ~DesktopNotices();
  DesktopNotices(const DesktopNotices&) = delete;
  DesktopNotices& operator=(const DesktopNotices&) = delete;

  void Show(DesktopNotice notice);

 private:
  void Run();
  // On the thread: one notice to the daemon; false when there is no bus.
  bool Send(const DesktopNotice& notice);

  std::string m_address;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<DesktopNotice> m_waiting;
  bool m_stopping = false;
  std::thread m_thread;
  // The thread's own: its connection (opened on first use) and the id of
  // the notice shown last, which the next one replaces.
  struct Connection;
  Connection* m_connection = nullptr;
  std::uint32_t m_lastId = 0;
};
