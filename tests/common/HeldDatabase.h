#pragma once
// Another program holding a settings file: a child process that opens it,
// sets its journal mode, runs BEGIN EXCLUSIVE with a change and keeps the
// lock until Release (or the object's end), then commits.  Fork before any
// connection of the test's own is open.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class HeldDatabase {
 public:
  HeldDatabase(const std::string& file, const char* journalMode = "WAL") {
    int toParent[2];
    int toChild[2];
    if (::pipe(toParent) != 0) return;
    if (::pipe(toChild) != 0) {
      ::close(toParent[0]);
      ::close(toParent[1]);
      return;
    }
    m_child = ::fork();
    if (m_child == 0) {
      ::close(toParent[0]);
      ::close(toChild[1]);
      sqlite3* db = nullptr;
      char held = 'n';
      const std::string mode = std::string("PRAGMA journal_mode=") + journalMode;
      if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(db, mode.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE t_profile_data SET app = app", nullptr, nullptr, nullptr) ==
              SQLITE_OK) {
        held = 'y';
      }
      (void)!::write(toParent[1], &held, 1);
      char go = 0;
      (void)!::read(toChild[0], &go, 1);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    m_release = toChild[1];
    char held = 'n';
    m_held = m_child > 0 && ::read(toParent[0], &held, 1) == 1 && held == 'y';
    ::close(toParent[0]);
  }
  ~HeldDatabase() { Release(); }
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

  bool Held() const { return m_held; }
  // Lets go of the lock and waits for the other program to end.
  void Release() {
    if (m_release >= 0) {
      (void)!::write(m_release, "x", 1);
      ::close(m_release);
      m_release = -1;
    }
    if (m_child > 0) {
      int status = 0;
      ::waitpid(m_child, &status, 0);
      m_child = -1;
    }
  }

 private:
  pid_t m_child = -1;
  int m_release = -1;
  bool m_held = false;
};
