// The window on a desktop of 1920 x 1080 under openbox: laid out for one
// size, it offers the window manager no resizing or maximising; started at
// a desktop scale whose window would not fit the work area, it takes the
// largest scale that fits and stands inside the area.
#include <memory>

#include "AcceptanceTest.h"
#include "DesktopHelpers.h"

// Xlib last: its macros (Status, None, Bool) would clash with names above.
#include "WindowProperties.h"

namespace wp = window_properties;

class WindowFitJourney : public AcceptanceTest {};

TEST_F(WindowFitJourney, TheWindowManagerOffersNoResizeOrMaximise) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  ASSERT_TRUE(StartProgram(false));
  const unsigned long window = m_window.id;
  // The window manager states its offer once it manages the window.
  std::vector<std::string> actions;
  ASSERT_TRUE(WaitUntil([&] { return !(actions = wp::Atoms(window, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, kWaitMs));
  // (Openbox offers full screen to every normal window whatever its size
  // hints say.)
  for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(wp::Has(actions, refused)) << refused << " is offered";
  }
  for (const char* offered : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}) {
    EXPECT_TRUE(wp::Has(actions, offered)) << offered << " is not offered";
  }
  const wp::SizeLimits limits = wp::NormalHints(window);
  ASSERT_TRUE(limits.least && limits.largest);
  EXPECT_EQ(*limits.least, std::make_pair(m_window.width, m_window.height));
  EXPECT_EQ(*limits.largest, *limits.least);
  EXPECT_TRUE(wp::Text(window, "WM_CLIENT_MACHINE").has_value());
}

// Openbox grants full screen to any normal window whatever its size hints
// say; a pager asks for it as wmctrl does.  The window gives the state back
// and keeps its size.
TEST_F(WindowFitJourney, FullScreenAskedForByAPagerIsGivenBack) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  ASSERT_TRUE(StartProgram(false));
  const unsigned long window = m_window.id;
  ASSERT_TRUE(WaitUntil([&] { return !wp::Atoms(window, "_NET_WM_ALLOWED_ACTIONS").empty(); }, kWaitMs));
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  XSelectInput(d, window, PropertyChangeMask);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 2;  // a pager
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  // The window manager sets the state, the window has it taken back: two
  // changes of the property at least, and full screen no longer in it.
  int changes = 0;
  EXPECT_TRUE(WaitUntil([&] {
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == PropertyNotify && event.xproperty.atom == state) ++changes;
    }
    return changes >= 2 && !wp::Has(wp::Atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN");
  }, kWaitMs)) << changes << " changes of the window's state";
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  EXPECT_TRUE(WaitUntil([&] {
    XGetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth);
    return static_cast<int>(width) == m_window.width && static_cast<int>(height) == m_window.height;
  }, kWaitMs)) << width << " x " << height;
  XCloseDisplay(d);
}

// GDK_SCALE=2 asks for 2560 x 1440 on a 1920 x 1080 screen: the window
// takes 150 % (1920 x 1080), the largest quarter step that fits, with its
// close and minimise buttons on the screen.
TEST_F(WindowFitJourney, AScaleTooLargeForTheScreenIsCutToOneThatFits) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  std::vector<long> area;
  ASSERT_TRUE(WaitUntil([&] { return (area = wp::Cardinals(0, "_NET_WORKAREA")).size() >= 4; }, kWaitMs));
  m_extraEnvironment["GDK_SCALE"] = "2";
  m_scale = 1.5;
  ASSERT_TRUE(StartProgram(false)) << "no main window of 1920 x 1080";
  EXPECT_GE(m_window.x, area[0]);
  EXPECT_GE(m_window.y, area[1]);
  EXPECT_LE(m_window.x + m_window.width, area[0] + area[2]);
  EXPECT_LE(m_window.y + m_window.height, area[1] + area[3]);
}
