#include "app/bus/FocusCalls.h"

#include <string>

#include "app/FocusProfiles.h"
#include "app/KeyboardDlg.h"
#include "app/bus/BusCalls.h"
#include "app/bus/BusInterfaces.h"
#include "app/bus/ShellOwners.h"
#include "platform/TextConvert.h"

namespace bus {
namespace {

// Longer than any window class or desktop file id a desktop hands out; a
// report beyond it is not a window's.
constexpr size_t kLongestApplicationId = 255;

}  // namespace

DBusMessage* FocusCall(DBusMessage* call, const ShellOwners& shells, KeyboardDlg& window) {
  const std::string member = dbus_message_get_member(call);
  if (member != "WindowActivated") {
    return ErrorReply(call, error::kUnknownMethod, "no method " + std::string(kFocus) + "." + member);
  }
  const FocusFeed feed = shells.FeedOf(dbus_message_get_sender(call));
  if (feed == FocusFeed::None) {
    return ErrorReply(call, error::kAccessDenied,
                      "only the desktop's shell (the owner of org.kde.KWin or org.gnome.Shell) reports windows");
  }
  const char* applicationId = nullptr;
  const char* title = nullptr;
  if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &applicationId, DBUS_TYPE_STRING, &title,
                             DBUS_TYPE_INVALID) ||
      std::string(applicationId).size() > kLongestApplicationId) {
    return ErrorReply(call, error::kInvalidArgs, "WindowActivated takes a program's id and the window's title");
  }
  // The title is part of the report for the scripts' sake (a later rule may
  // look at it); the rules name programs only.
  if (FocusProfiles* follow = window.FocusFollow()) follow->OnShellReport(feed, platform::FromUtf8(applicationId));
  return dbus_message_new_method_return(call);
}

}  // namespace bus
