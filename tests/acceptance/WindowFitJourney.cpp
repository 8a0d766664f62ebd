// The window on a desktop of 1920 x 1080 under openbox: laid out for one
// size, it offers the window manager no resizing, maximising or full
// screen; started at a desktop scale whose window would not fit the work
// area, it takes the largest scale that fits and stands inside the area,
// below a panel that holds the screen's top edge.
#include <memory>

#include "AcceptanceTest.h"
#include "DesktopHelpers.h"

// Xlib last: its macros (Status, None, Bool) would clash with names above.
#include "WindowProperties.h"

namespace wp = window_properties;

namespace {

// A dock that reserves the screen's top `height` pixels, as a panel does
// (_NET_WM_STRUT): the window manager takes them out of the work area.
class TopPanel {
 public:
  explicit TopPanel(int height) : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) return;
    const int width = DisplayWidth(m_display, DefaultScreen(m_display));
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, 0x202020);
    const Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[4] = {0, 0, height, 0};
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
  }
  ~TopPanel() {
    if (!m_display) return;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
  }
  TopPanel(const TopPanel&) = delete;
  TopPanel& operator=(const TopPanel&) = delete;

 private:
  Display* m_display;
  ::Window m_window = 0;
};

// The root's work area (x, y, width, height), or nothing.
std::vector<long> WorkArea() {
  std::vector<long> area;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return area;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    area.assign(values, values + 4);
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return area;
}

}  // namespace

class WindowFitJourney : public AcceptanceTest {};

TEST_F(WindowFitJourney, TheWindowManagerOffersNoResizeMaximiseOrFullScreen) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  ASSERT_TRUE(StartProgram(false));
  const unsigned long window = m_window.id;
  // The window manager states its offer once it manages the window.
  std::vector<std::string> actions;
  ASSERT_TRUE(WaitUntil([&] { return !(actions = wp::Atoms(window, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, kWaitMs));
  for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                              "_NET_WM_ACTION_FULLSCREEN"}) {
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

// GDK_SCALE=2 asks for 2560 x 1440 on a 1920 x 1080 screen whose top 60
// pixels a panel holds: 150 % (1920 x 1080) is too tall for the 1020 left,
// 125 % (1600 x 900) fits.
TEST_F(WindowFitJourney, AScaleTooLargeForTheScreenIsCutToOneThatFits) {
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not take the screen";
  TopPanel panel(60);
  std::vector<long> area;
  ASSERT_TRUE(WaitUntil([&] { return (area = WorkArea()).size() == 4 && area[1] == 60; }, kWaitMs))
      << "the window manager kept the panel's edge in the work area";
  m_extraEnvironment["GDK_SCALE"] = "2";
  m_scale = 1.25;
  ASSERT_TRUE(StartProgram(false)) << "no main window of 1600 x 900";
  EXPECT_GE(m_window.x, area[0]);
  EXPECT_GE(m_window.y, area[1]) << "the window stands under the panel";
  EXPECT_LE(m_window.x + m_window.width, area[0] + area[2]);
  EXPECT_LE(m_window.y + m_window.height, area[1] + area[3]);
}
