// What the desktop reads from the program's windows: the main window names
// the program and its machine; a message box carries its heading as its
// name and is a modal dialog of the main window, out of the task bar.  The
// program's own names for its windows are their
// roles, never what the desktop shows.
#include <memory>
#include <string>

#include "MainWindowFixture.h"
#include "app/CUIMessageBox.h"
#include "model/VirtualKeys.h"

// Xlib last: its macros (Status, None, Bool) would clash with names above.
#include "WindowProperties.h"

namespace wp = window_properties;

TEST_F(MainWindowTest, TheDesktopReadsRealNamesAndKindsOfWindows) {
  KeyboardDlg& dialog = Start();
  const unsigned long main = dialog.GetSafeHwnd();
  EXPECT_TRUE(wp::Text(main, "WM_CLIENT_MACHINE").has_value()) << "no WM_CLIENT_MACHINE";
  EXPECT_TRUE(wp::Has(wp::Atoms(main, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL"));
  EXPECT_FALSE(wp::Has(wp::Atoms(main, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));

  // A message box, as the desktop reads it while it is up.
  struct Box {
    std::optional<std::string> name, role, machine;
    std::vector<std::string> type, state;
  };
  auto box = std::make_shared<Box>();
  Steps()
      .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle,
                           [box](platform::WindowHandle handle) {
                             box->name = wp::Text(handle, "_NET_WM_NAME");
                             box->role = wp::Text(handle, "WM_WINDOW_ROLE");
                             box->machine = wp::Text(handle, "WM_CLIENT_MACHINE");
                             box->type = wp::Atoms(handle, "_NET_WM_WINDOW_TYPE");
                             box->state = wp::Atoms(handle, "_NET_WM_STATE");
                           })
      .Key(VirtualKey::Escape);
  ShowMessageBox(&dialog, L"Delete the profile?", L"Delete profile", CUIMessageBox::kStyleYesNo);
  EXPECT_EQ(box->name.value_or("(none)"), "Delete profile");
  EXPECT_EQ(box->role.value_or("(none)"), "MessageBox");
  EXPECT_TRUE(box->machine.has_value());
  EXPECT_TRUE(wp::Has(box->type, "_NET_WM_WINDOW_TYPE_DIALOG"));
  EXPECT_TRUE(wp::Has(box->state, "_NET_WM_STATE_MODAL"));
  EXPECT_TRUE(wp::Has(box->state, "_NET_WM_STATE_SKIP_TASKBAR"));
}
