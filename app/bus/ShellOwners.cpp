#include "app/bus/ShellOwners.h"

#include <cstring>

namespace bus {
namespace {

std::string OwnerOf(DBusConnection* connection, const char* name) {
  DBusMessage* call =
      dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner");
  dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 2000, &error);
  dbus_message_unref(call);
  std::string owner;
  const char* text = nullptr;
  if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) owner = text;
  if (reply) dbus_message_unref(reply);
  // A name nobody owns is an error reply: no owner.
  dbus_error_free(&error);
  return owner;
}

}  // namespace

void ShellOwners::Watch(DBusConnection* connection) {
  for (const char* name : {kKWin, kGnomeShell}) {
    // The rule first: an owner that comes between the question and the
    // rule would otherwise go unseen.
    const std::string rule =
        std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                    "member='NameOwnerChanged',arg0='") +
        name + "'";
    dbus_bus_add_match(connection, rule.c_str(), nullptr);
    OnNameOwnerChanged(name, OwnerOf(connection, name).c_str());
  }
}

void ShellOwners::OnNameOwnerChanged(const char* name, const char* after) {
  if (!name || !after) return;
  std::scoped_lock lock(m_lock);
  if (std::strcmp(name, kKWin) == 0) m_kwin = after;
  if (std::strcmp(name, kGnomeShell) == 0) m_gnome = after;
}

FocusFeed ShellOwners::FeedOf(const char* sender) const {
  if (!sender || !*sender) return FocusFeed::None;
  std::scoped_lock lock(m_lock);
  if (!m_kwin.empty() && m_kwin == sender) return FocusFeed::KWinScript;
  if (!m_gnome.empty() && m_gnome == sender) return FocusFeed::GnomeExtension;
  return FocusFeed::None;
}

bool ShellOwners::KWinPresent() const {
  std::scoped_lock lock(m_lock);
  return !m_kwin.empty();
}

}  // namespace bus
