// The tray icon with each kind of host (a StatusNotifierWatcher on a bus of
// the test's own, an XEmbed tray on the test's own X server), its menu, the
// close question and the close button's outcomes, driven with real pointer
// and key input.
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "PrivateDisplay.h"
#include "app/AppMessages.h"
#include "app/CloseWindowTipDlg.h"
#include "app/ControlIds.h"
#include "app/Registry.h"
#include "app/TextIds.h"
#include "model/OutsideMessages.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "toolkit/core/Image.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/SkinFolder.h"

// Last: Xlib's macros (None, Status) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "TrayHosts.h"
#include "WindowProperties.h"

namespace {

// The tray's selection and the pointer belong to the whole display: these
// tests run on an X server of their own.
class OwnDisplay : public ::testing::Environment {
 public:
  void SetUp() override { m_server.Start(); }

 private:
  PrivateDisplay m_server;
};
const auto* const g_display = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

// A click the server has taken piece by piece, each handled by the program
// before the next (the tray's icon window reads presses but no moves, so
// the wait is for the server and the loop, not for an event).
void Click(int x, int y, int button = 1) {
  platform::SynthesizeMouseMove(x, y);
  EXPECT_TRUE(PumpUntilSettled());
  platform::SynthesizeButton(button, true);
  EXPECT_TRUE(PumpUntilSettled());
  platform::SynthesizeButton(button, false);
}

// A click given by a step that runs inside a modal loop (a menu, a
// question): that loop reads it, so the step only sends it and returns.
void ClickFromStep(int x, int y, int button = 1) {
  platform::SynthesizeMouseMove(x, y);
  platform::SynthesizeButton(button, true);
  platform::SynthesizeButton(button, false);
}

void Press(int key) {
  platform::SynthesizeKey(key, true);
  platform::SynthesizeKey(key, false);
}

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The average colour the screen shows in a rectangle.
Rgb ScreenAverage(int left, int top, int width, int height) {
  Rgb sum;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return sum;
  XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, width, height, AllPlanes, ZPixmap);
  if (image) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        sum.r += (p >> 16) & 0xFF;
        sum.g += (p >> 8) & 0xFF;
        sum.b += p & 0xFF;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  const double n = static_cast<double>(width) * height;
  return {sum.r / n, sum.g / n, sum.b / n};
}

// The shipped icon's average colour laid over a background colour: what a
// tray that scales it into its whole square shows on average.
Rgb IconOver(Rgb back) {
  std::unique_ptr<Image> icon = MRender::LoadIconFromFile(SkinFolder::SkinFile(L"Kestrel.ico"));
  if (!icon) return {};
  const Canvas& frame = icon->GetFrame(0);
  double a = 0, r = 0, g = 0, b = 0;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const uint32_t p = frame.GetPixel(x, y);  // premultiplied
      a += (p >> 24) / 255.0;
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
  }
  const double n = static_cast<double>(frame.Width()) * frame.Height();
  a /= n;
  return {r / n + back.r * (1 - a), g / n + back.g * (1 - a), b / n + back.b * (1 - a)};
}

// The state a top-level window named `name` asks the window manager to
// give it when mapped; -1 when there is no such window or hint.
int InitialStateOf(const char* name) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return -1;
  int state = -1;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && state < 0; ++i) {
      char* title = nullptr;
      if (XFetchName(d, children[i], &title) && title) {
        if (std::strcmp(title, name) == 0) {
          if (XWMHints* hints = XGetWMHints(d, children[i])) {
            if (hints->flags & StateHint) state = hints->initial_state;
            XFree(hints);
          }
        }
        XFree(title);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return state;
}

}  // namespace

class TrayTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The folder of the stored values exists (as on a second run).
    ReadRegistryInt(L"exit_mode");
  }

  void TearDown() override {
    EXPECT_FALSE(m_questionForced) << "the close question did not end by its answer: the test closed it";
    StopPollers();
    MainWindowTest::TearDown();
  }

  KeyboardDlg& StartWith(bool startHidden) {
    KeyboardDlg::Options options;
    options.programFolder = platform::FromUtf8(KESTREL_RUNTIME_DIR "/");
    options.handOver = &m_handOver;
    options.monitorSource = platform::DeviceMonitorSource::Poll;
    options.startHidden = startHidden;
    m_dialog = std::make_unique<KeyboardDlg>(options);
    EXPECT_TRUE(m_dialog->CreateMainWindow());
    EXPECT_TRUE(PumpUntilSettled());
    return *m_dialog;
  }

  void Stop() {
    StopPollers();
    if (!m_dialog) return;
    m_dialog->CloseAndDestroy();
    EXPECT_TRUE(PumpUntilSettled());
    m_dialog.reset();
  }

  // Runs `step` on the UI thread (also inside modal loops) every 10 ms
  // until it returns true or `totalMs` have passed.  The waiting is done
  // on a thread of its own: the UI thread stays free to read the pointer
  // and key input the steps synthesise.
  void Every(int totalMs, std::function<bool()> step) {
    auto poller = std::make_unique<Poller>();
    Poller* p = poller.get();
    KeyboardDlg* dialog = m_dialog.get();
    p->thread = std::thread([p, dialog, totalMs, step] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
      while (!p->stop.load() && !p->done.load() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!p->pending.exchange(true)) {
          dialog->PostToUi([p, step] {
            if (!p->done.load() && step()) p->done = true;
            p->pending = false;
          });
        }
      }
    });
    m_pollers.push_back(std::move(poller));
  }
  void Later(int ms, std::function<void()> action) {
    const auto when = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Every(ms + 1000, [when, action] {
      if (std::chrono::steady_clock::now() < when) return false;
      action();
      return true;
    });
  }
  void WhenAppears(const std::wstring& title, std::function<void(platform::Rect)> action) {
    Every(5000, [title, action] {
      const auto windows = platform::FindWindowsByTitle(title);
      if (windows.empty()) return false;
      action(platform::WindowFromHandle(windows.front())->GetWindowRect());
      return true;
    });
  }
  void StopPollers() {
    for (auto& poller : m_pollers) {
      poller->stop = true;
      if (poller->thread.joinable()) poller->thread.join();
    }
    // Work they posted may still wait in the queue.
    if (m_dialog) {
      EXPECT_TRUE(PumpUntilSettled());
    }
    m_pollers.clear();
  }

  bool Visible() const { return m_dialog->IsWindowVisible() != 0; }
  bool Iconic() const { return m_dialog->IsIconic() != 0; }
  bool Gone(platform::WindowHandle handle) const { return platform::WindowFromHandle(handle) == nullptr; }

  platform::Point CloseButton() const {
    const platform::Rect r = m_dialog->GetNativeWindow()->GetWindowRect();
    return {r.right - 35, r.top + 35};
  }

  // Once the close question is on screen, `answer` gets its rectangle;
  // should the answer not end it, it is closed after a few seconds so that
  // the test fails instead of hanging.
  void AnswerQuestion(std::function<void(platform::Rect)> answer, bool* asked) {
    WhenAppears(CloseWindowTipDlg::kWindowTitle, [this, answer, asked](platform::Rect r) {
      *asked = true;
      Later(200, [answer, r] { answer(r); });
    });
    Later(5000, [this] {
      if (platform::CloseWindowsByTitle(CloseWindowTipDlg::kWindowTitle) > 0) m_questionForced = true;
    });
  }

  // Once the tray menu is open, `choose` gets its rectangle.
  void ChooseFromMenu(std::function<void(platform::Rect)> choose) {
    WhenAppears(L"Menu Window", [this, choose](platform::Rect r) { Later(150, [choose, r] { choose(r); }); });
  }

  static platform::Point MenuItem(platform::Rect menu, int index) {
    // Rows of 35 below a padding of 6.
    return {(menu.left + menu.right) / 2, menu.top + 6 + 35 * index + 17};
  }

  // Set when a close question had to be closed by the test.
  bool m_questionForced = false;

 private:
  struct Poller {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<bool> pending{false};
  };
  std::vector<std::unique_ptr<Poller>> m_pollers;
};

TEST_F(TrayTest, StatusNotifierItemShowsTheIconAndAnswersThePanel) {
  SessionBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon could not be started";
  TinyWatcher watcher(bus.Address());
  ASSERT_TRUE(watcher.Running());
  StartWith(false);
  ASSERT_NE(m_dialog->Tray(), nullptr);
  EXPECT_EQ(m_dialog->Tray()->Host(), platform::TrayHost::StatusNotifier);
  ASSERT_TRUE(PumpUntil([&] { return !watcher.Items().empty(); }));
  const std::string service = watcher.Items().front();

  const TinyWatcher::ItemView item = watcher.ReadItem(service);
  ASSERT_TRUE(item.answered);
  EXPECT_EQ(item.id, "Kestrel");
  EXPECT_EQ(item.title, "Kestrel");
  EXPECT_EQ(item.tipTitle, "Kestrel");
  EXPECT_EQ(item.status, "Active");
  ASSERT_GT(item.iconWidth, 0);
  ASSERT_GT(item.iconHeight, 0);
  ASSERT_EQ(item.iconBytes.size(), static_cast<size_t>(item.iconWidth) * item.iconHeight * 4);
  // A picture, not a clear square: the middle is opaque and coloured.
  const size_t middle = (static_cast<size_t>(item.iconHeight / 2) * item.iconWidth + item.iconWidth / 2) * 4;
  EXPECT_EQ(item.iconBytes[middle], 255) << "alpha of the middle pixel";
  EXPECT_GT(item.iconBytes[middle + 1] + item.iconBytes[middle + 2] + item.iconBytes[middle + 3], 0);

  // Activate brings a hidden window back.
  m_dialog->ShowWindow(platform::SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return !Visible(); }));
  EXPECT_TRUE(watcher.CallItem(service, "Activate", 10, 10));
  EXPECT_TRUE(PumpUntil([&] { return Visible(); }));

  // ContextMenu opens the program's menu; its second item ends the program,
  // and the item leaves the bus with it.
  const platform::WindowHandle window = m_dialog->GetSafeHwnd();
  ChooseFromMenu([](platform::Rect) {
    Press(VirtualKey::Down);
    Press(VirtualKey::Down);
    Press(VirtualKey::Return);
  });
  EXPECT_TRUE(watcher.CallItem(service, "ContextMenu", 10, 10));
  ASSERT_TRUE(PumpUntil([&] { return Gone(window); }, 5000));
  EXPECT_EQ(m_dialog->GetExitCode(), 0);
  EXPECT_TRUE(PumpUntil([&] { return !watcher.NameHasOwner(service); }));
}

TEST_F(TrayTest, XEmbedTrayDocksTheIconAndTakesClicks) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  TinyXEmbedTray tray;
  ASSERT_TRUE(tray.Running());
  StartWith(false);
  ASSERT_NE(m_dialog->Tray(), nullptr);
  EXPECT_EQ(m_dialog->Tray()->Host(), platform::TrayHost::XEmbed);
  ASSERT_TRUE(PumpUntil([&] { return tray.Docked() != 0; }));
  // The tray has put the icon in place: the program reads where.
  ASSERT_TRUE(PumpUntilSettled());
  // The icon's window names its process and machine, as the main window does.
  EXPECT_TRUE(window_properties::Text(tray.Docked(), "WM_CLIENT_MACHINE").has_value()) << "no WM_CLIENT_MACHINE";

  // A left click brings a hidden window back.
  m_dialog->ShowWindow(platform::SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return !Visible(); }));
  Click(TinyXEmbedTray::IconCentreX(), TinyXEmbedTray::IconCentreY());
  EXPECT_TRUE(PumpUntil([&] { return Visible(); }));

  // A right click opens the menu; Escape closes it and nothing else happens.
  bool menuShown = false;
  ChooseFromMenu([&menuShown](platform::Rect) {
    menuShown = true;
    Press(VirtualKey::Escape);
  });
  Click(TinyXEmbedTray::IconCentreX(), TinyXEmbedTray::IconCentreY(), 3);
  EXPECT_TRUE(PumpUntil([&] { return menuShown && platform::FindWindowsByTitle(L"Menu Window").empty(); }));
  EXPECT_TRUE(Visible());

  // The icon goes with the program.
  Stop();
  EXPECT_TRUE(PumpUntil([&] { return tray.Docked() == 0; }));
}

TEST_F(TrayTest, XEmbedIconPaintsOverTheTrayOrWithAlpha) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  const Rgb green{0, 0xC0, 0};
  struct Case {
    const char* what;
    bool argbVisual;
    // What shows behind the icon's clear parts: the tray's own background
    // through ours, or (32-bit icon, no compositor to blend it) nothing.
    Rgb behind;
  };
  const Case cases[] = {
      {"tray's own visual: laid over the tray's background", false, green},
      {"32-bit visual the tray asks for: premultiplied pixels as they are", true, Rgb{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TinyXEmbedTray tray(c.argbVisual);
    ASSERT_TRUE(tray.Running());
    StartWith(false);
    ASSERT_TRUE(PumpUntil([&] { return tray.Docked() != 0; }));
    // The screen is read until it shows the docked icon (the tray and the
    // compositor draw after us, each in its own time), or the time is up;
    // the checks then say what it showed last.
    const Rgb expected = IconOver(c.behind);
    const auto near = [](double a, double b, double within) { return std::abs(a - b) <= within; };
    Rgb corner, shown;
    PumpUntil([&] {
      corner = ScreenAverage(TinyXEmbedTray::kLeft + 2, TinyXEmbedTray::kTop + 2, 6, 6);
      shown = ScreenAverage(TinyXEmbedTray::kLeft + TinyXEmbedTray::kIconOffset,
                            TinyXEmbedTray::kTop + TinyXEmbedTray::kIconOffset, TinyXEmbedTray::kIconSize,
                            TinyXEmbedTray::kIconSize);
      return near(corner.g, green.g, 1) && near(corner.r, 0, 1) && near(shown.r, expected.r, 6) &&
             near(shown.g, expected.g, 6) && near(shown.b, expected.b, 6);
    });
    EXPECT_NEAR(corner.g, green.g, 1) << "the tray around the icon";
    EXPECT_NEAR(corner.r, 0, 1);
    EXPECT_NEAR(shown.r, expected.r, 6);
    EXPECT_NEAR(shown.g, expected.g, 6);
    EXPECT_NEAR(shown.b, expected.b, 6);
    Stop();
  }
}

TEST_F(TrayTest, FirstCloseAsksStoresHideAndLaterClosesHideAtOnce) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  TinyXEmbedTray tray;
  StartWith(false);
  ASSERT_TRUE(PumpUntil([&] { return tray.Docked() != 0; }));
  ASSERT_EQ(ReadRegistryInt(L"exit_mode"), 0);

  // The hide choice is the one checked: confirming stores "1".
  bool asked = false;
  AnswerQuestion([](platform::Rect r) { ClickFromStep((r.left + r.right) / 2, r.bottom - 35); }, &asked);
  Click(CloseButton().x, CloseButton().y);
  ASSERT_TRUE(PumpUntil([&] { return asked && platform::FindWindowsByTitle(CloseWindowTipDlg::kWindowTitle).empty(); },
                        6000));
  EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 1);
  EXPECT_TRUE(PumpUntil([&] { return !Visible(); }));
  EXPECT_FALSE(Iconic()) << "hidden to the tray, not minimised";
  EXPECT_EQ(m_dialog->GetExitCode(), 1) << "still running";
  EXPECT_EQ(m_dialog->GetControl(FrameId::Close)->GetTooltip(), Text(TextId::TipCloseToTray));

  // Back through the icon; the next close hides without asking.
  Click(TinyXEmbedTray::IconCentreX(), TinyXEmbedTray::IconCentreY());
  ASSERT_TRUE(PumpUntil([&] { return Visible(); }));
  bool askedAgain = false;
  AnswerQuestion([](platform::Rect) { Press(VirtualKey::Escape); }, &askedAgain);
  Click(CloseButton().x, CloseButton().y);
  EXPECT_TRUE(PumpUntil([&] { return !Visible(); }));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(300);
  EXPECT_FALSE(askedAgain);
}

TEST_F(TrayTest, CloseButtonOutcomesWithoutATray) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  enum class Outcome { Exits, Minimised, Stays };
  struct Case {
    const char* what;
    const wchar_t* stored;  // null: nothing stored
    int answerKey;          // 0: no question expected; -1: closed from outside
    Outcome outcome;
    int storedAfter;
  };
  const Case cases[] = {
      {"exit stored: ends at once", L"2", 0, Outcome::Exits, 2},
      {"hide stored, no tray: minimises", L"1", 0, Outcome::Minimised, 1},
      {"asked, Enter takes hide: minimises", nullptr, VirtualKey::Return, Outcome::Minimised, 1},
      {"asked, Escape: nothing changes", nullptr, VirtualKey::Escape, Outcome::Stays, 0},
      {"asked, closed from outside: nothing changes", nullptr, -1, Outcome::Stays, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRegistryString(L"exit_mode", c.stored ? c.stored : L"0");
    StartWith(false);
    ASSERT_EQ(m_dialog->Tray(), nullptr) << "no tray host runs";
    const platform::WindowHandle window = m_dialog->GetSafeHwnd();
    bool asked = false;
    if (c.answerKey) {
      const int key = c.answerKey;
      AnswerQuestion(
          [key](platform::Rect) {
            if (key > 0) Press(key);
            else platform::CloseWindowsByTitle(CloseWindowTipDlg::kWindowTitle);
          },
          &asked);
    }
    Click(CloseButton().x, CloseButton().y);
    PumpUntil([&] { return c.answerKey == 0 || (asked && platform::FindWindowsByTitle(
                                                             CloseWindowTipDlg::kWindowTitle).empty()); });
    // A wait for what the close does; where it must change nothing, a fixed
    // pause, since only time can show an absence.
    if (c.outcome == Outcome::Exits) {
      PumpUntil([&] { return Gone(window); });
    } else if (c.outcome == Outcome::Minimised) {
      PumpUntil([&] { return Iconic(); });
    } else {
      PumpFor(200);
    }
    EXPECT_EQ(asked, c.answerKey != 0);
    EXPECT_EQ(ReadRegistryInt(L"exit_mode"), c.storedAfter);
    switch (c.outcome) {
      case Outcome::Exits:
        EXPECT_TRUE(Gone(window));
        EXPECT_EQ(m_dialog->GetExitCode(), 0);
        break;
      case Outcome::Minimised:
        ASSERT_FALSE(Gone(window));
        EXPECT_TRUE(Iconic());
        // Starting the program again shows it.
        m_handOver.Deliver(platform::InstanceRequest{});
        EXPECT_TRUE(PumpUntil([&] { return Visible() && !Iconic(); }));
        break;
      case Outcome::Stays:
        ASSERT_FALSE(Gone(window));
        EXPECT_TRUE(Visible());
        EXPECT_FALSE(Iconic());
        break;
    }
    Stop();
  }
}

TEST_F(TrayTest, TrayMenuChangesTheCloseBehaviourToExit) {
  SessionBus bus;
  ASSERT_TRUE(bus.Running());
  TinyWatcher watcher(bus.Address());
  WriteRegistryString(L"exit_mode", L"1");
  StartWith(false);
  ASSERT_TRUE(PumpUntil([&] { return !watcher.Items().empty(); }));
  const std::string service = watcher.Items().front();

  // The first item asks the question; the exit choice is clicked, then
  // the button.
  bool asked = false;
  ChooseFromMenu([](platform::Rect menu) {
    const platform::Point first = MenuItem(menu, 0);
    ClickFromStep(first.x, first.y);
  });
  AnswerQuestion(
      [this](platform::Rect r) {
        ClickFromStep(r.left + 53, r.top + 109);
        Later(150, [r] { ClickFromStep((r.left + r.right) / 2, r.bottom - 35); });
      },
      &asked);
  ASSERT_TRUE(watcher.CallItem(service, "ContextMenu", 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return asked && platform::FindWindowsByTitle(CloseWindowTipDlg::kWindowTitle).empty(); },
                        6000));
  EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 2);
  EXPECT_EQ(m_dialog->GetControl(FrameId::Close)->GetTooltip(), Text(TextId::TipCloseExit));

  // Now the close button ends the program.
  const platform::WindowHandle window = m_dialog->GetSafeHwnd();
  Click(CloseButton().x, CloseButton().y);
  EXPECT_TRUE(PumpUntil([&] { return Gone(window); }));
  EXPECT_EQ(m_dialog->GetExitCode(), 0);
}

TEST_F(TrayTest, ATrayThatComesLaterTakesTheIconAndOneThatGoesGivesTheWindowBack) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  WriteRegistryString(L"exit_mode", L"1");
  StartWith(false);
  ASSERT_EQ(m_dialog->Tray(), nullptr);
  {
    TinyXEmbedTray tray;
    ASSERT_TRUE(PumpUntil([&] { return tray.Docked() != 0; }, 10000));
    ASSERT_NE(m_dialog->Tray(), nullptr);
    EXPECT_EQ(m_dialog->Tray()->Host(), platform::TrayHost::XEmbed);
    // With the tray there, the close button hides the window.
    Click(CloseButton().x, CloseButton().y);
    ASSERT_TRUE(PumpUntil([&] { return !Visible(); }));
    ASSERT_FALSE(Iconic());
  }
  // The tray has gone: the window comes back, asking to be an icon.
  EXPECT_TRUE(PumpUntil([&] { return m_dialog->Tray() && !m_dialog->Tray()->IsShown(); }));
  EXPECT_TRUE(PumpUntil([&] { return Visible() || Iconic(); }));
  EXPECT_EQ(InitialStateOf("Kestrel"), IconicState);
}

TEST_F(TrayTest, ShutdownRequestEndsTheProgramOnlyWith610) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  struct Case {
    uintptr_t value;
    bool ends;
  };
  for (const Case c : {Case{611, false}, Case{0, false}, Case{610, true}}) {
    SCOPED_TRACE(c.value);
    StartWith(false);
    const platform::WindowHandle window = m_dialog->GetSafeHwnd();
    platform::InstanceRequest request;
    request.kind = platform::InstanceRequest::Kind::Message;
    request.message = OutsideMessage::ShutdownRequest;
    request.wParam = c.value;
    m_handOver.Deliver(request);
    if (c.ends) {
      PumpUntil([&] { return Gone(window); });
    } else {
      // A fixed pause: it shows that nothing more comes, and only time can show an absence.
      PumpFor(200);
    }
    EXPECT_EQ(Gone(window), c.ends);
    EXPECT_EQ(m_dialog->GetExitCode(), c.ends ? 0 : 1);
    Stop();
  }
}

TEST_F(TrayTest, ShutdownRequestWhileTheQuestionIsOpenEndsBoth) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  StartWith(false);
  const platform::WindowHandle window = m_dialog->GetSafeHwnd();
  bool shown = false;
  WhenAppears(CloseWindowTipDlg::kWindowTitle, [this, &shown](platform::Rect) {
    shown = true;
    platform::InstanceRequest request;
    request.kind = platform::InstanceRequest::Kind::Message;
    request.message = OutsideMessage::ShutdownRequest;
    request.wParam = OutsideMessage::kShutdownValue;
    m_handOver.Deliver(request);
  });
  Later(5000, [this] {
    if (platform::CloseWindowsByTitle(CloseWindowTipDlg::kWindowTitle) > 0) m_questionForced = true;
  });
  Click(CloseButton().x, CloseButton().y);
  EXPECT_TRUE(PumpUntil([&] { return shown && Gone(window); }, 6000));
  EXPECT_TRUE(platform::FindWindowsByTitle(CloseWindowTipDlg::kWindowTitle).empty());
  EXPECT_EQ(m_dialog->GetExitCode(), 0);
  EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 0) << "the unanswered question stored nothing";
}

TEST_F(TrayTest, StartHiddenStaysInTheTrayOrStartsMinimised) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  {
    TinyXEmbedTray tray;
    StartWith(true);
    ASSERT_TRUE(PumpUntil([&] { return tray.Docked() != 0; }));
    // A fixed pause: it shows that nothing more comes, and only time can show an absence.
    PumpFor(200);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(Iconic());
    Click(TinyXEmbedTray::IconCentreX(), TinyXEmbedTray::IconCentreY());
    EXPECT_TRUE(PumpUntil([&] { return Visible(); }));
    Stop();
  }
  // Without a tray it asks to start as an icon (a window manager keeps it
  // on the task bar; this server has none and simply shows it).
  StartWith(true);
  EXPECT_EQ(m_dialog->Tray(), nullptr);
  EXPECT_EQ(InitialStateOf("Kestrel"), IconicState);
}
