// Where the main window appears: it is made where it stays, in the middle
// of the work area, and does not show in the corner first and then jump.
// A second X connection watches the root window's children being made and
// moved.
#include "MainWindowFixture.h"
#include "platform/UiLoop.h"

// Xlib last: its macros (Status, None, Bool) would clash with names above.
#include <X11/Xlib.h>

#include <memory>

TEST_F(MainWindowTest, TheWindowAppearsInTheMiddleOfTheWorkArea) {
  const std::unique_ptr<Display, int (*)(Display*)> watcher(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(watcher);
  XSelectInput(watcher.get(), DefaultRootWindow(watcher.get()), SubstructureNotifyMask);
  XSync(watcher.get(), False);
  Start();
  XSync(watcher.get(), False);
  const platform::Rect work = platform::GetWorkArea();
  const int x = work.left + (work.Width() - KeyboardDlg::kWidth) / 2;
  const int y = work.top + (work.Height() - KeyboardDlg::kHeight) / 2;
  bool created = false;
  while (XPending(watcher.get()) > 0) {
    XEvent event{};
    XNextEvent(watcher.get(), &event);
    if (event.type == CreateNotify && event.xcreatewindow.width == KeyboardDlg::kWidth &&
        event.xcreatewindow.height == KeyboardDlg::kHeight) {
      created = true;
      EXPECT_EQ(event.xcreatewindow.x, x);
      EXPECT_EQ(event.xcreatewindow.y, y);
    }
    if (created && event.type == ConfigureNotify && event.xconfigure.width == KeyboardDlg::kWidth) {
      EXPECT_EQ(event.xconfigure.x, x) << "the window moved after it was made";
      EXPECT_EQ(event.xconfigure.y, y) << "the window moved after it was made";
    }
  }
  EXPECT_TRUE(created);
}
