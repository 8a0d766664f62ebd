#pragma once
// Who may say which window is in front: only the desktop's own shell,
// that is the connection that owns org.kde.KWin (where Kestrel's script
// runs, inside KWin) or org.gnome.Shell (where its extension runs).  Any
// other program could otherwise make the keyboard switch profiles by
// claiming a window that is not there.
//
// The owners are learnt once when the service starts and then followed
// through NameOwnerChanged, so a check never asks the bus daemon and never
// waits.
//
// Threads: Watch on the thread that starts the service, before its bus
// thread reads; OnNameOwnerChanged on the bus thread; FeedOf from any
// thread.
#include <dbus/dbus.h>

#include <mutex>
#include <string>

#include "app/FocusProfiles.h"

namespace bus {

class ShellOwners {
 public:
  static constexpr char kKWin[] = "org.kde.KWin";
  static constexpr char kGnomeShell[] = "org.gnome.Shell";

  // Asks the bus for the present owners and for word of every change.
  void Watch(DBusConnection* connection);
  // A NameOwnerChanged signal: notes the new owner when it is one of the
  // two names.
  void OnNameOwnerChanged(const char* name, const char* after);

  // The feed `sender` (a unique name) speaks for: KWinScript while it owns
  // org.kde.KWin, GnomeExtension while it owns org.gnome.Shell; None for
  // any other connection.
  FocusFeed FeedOf(const char* sender) const;
  // Whether a shell owns its name now.
  bool KWinPresent() const;

 private:
  mutable std::mutex m_lock;
  std::string m_kwin;
  std::string m_gnome;
};

}  // namespace bus
