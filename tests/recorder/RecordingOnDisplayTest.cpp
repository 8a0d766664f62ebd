// Recording on a real X server with real key input (XTest from a second
// client, as another program or the user would type): what the macro gets,
// which keys other programs still see, and when the keyboard grab goes.
// The server is the program's own (PrivateDisplay), so grabs and layout
// changes disturb no other test.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MessagePump.h"
#include "PrivateDisplay.h"
#include "app/MacroRecording.h"
#include "platform/KeyCapture.h"
#include "platform/UiLoop.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "platform/XKeyTable.h"
#include "platform/linux/ui/XkbKeyNameSource.h"

// Xlib defines None as a macro.
constexpr int kNoDelays = DelayType::None;

// Last: Xlib's macros (None, Bool ...) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr uint32_t kRecordMessage = 1654;

PrivateDisplay* g_display = nullptr;

class PrivateDisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Programs started by a killed helper come back to this process, which
    // reaps them (process 1 here does not).
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_display = std::make_unique<PrivateDisplay>();
    if (m_display->Start()) g_display = m_display.get();
  }
  void TearDown() override {
    g_display = nullptr;
    m_display.reset();
  }

 private:
  std::unique_ptr<PrivateDisplay> m_display;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

struct Event {
  std::wstring name;
  int type;
  int value;
  int delay;
};

class EventList : public RecordedEventSink {
 public:
  void SetLastEventDelay(int delayMs) override {
    if (!events.empty()) events.back().delay = delayMs;
  }
  void AppendEvent(const std::wstring& name, int type, int virtualKey, int) override {
    events.push_back({name, type, virtualKey, 0});
  }
  std::vector<int> Values() const {
    std::vector<int> values;
    for (const auto& e : events) values.push_back(e.type == MacroEventType::Press ? e.value : -e.value);
    return values;
  }
  std::vector<Event> events;
};

// The recorder's window: hands the capture's messages to the recording.
class RecorderWindow : public platform::WindowHandler {
 public:
  intptr_t OnWindowMessage(platform::Window& window, const platform::Message& message) override {
    if (message.message == kRecordMessage && recording) {
      if (message.wParam != platform::kKeyCaptureLost) ++keyMessages;
      outcomes.push_back(recording->OnCaptureMessage(message.wParam, message.lParam, list));
      return 1;
    }
    return window.DefaultProc(message);
  }
  MacroRecording* recording = nullptr;
  EventList list;
  std::vector<MacroRecording::Outcome> outcomes;
  int keyMessages = 0;
};

class RecordingOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_display) GTEST_SKIP() << "Xvfb could not be started";
    ASSERT_TRUE(platform::OpenDisplay());
    m_other = XOpenDisplay(g_display->Name().c_str());
    ASSERT_NE(m_other, nullptr);
    m_names = std::make_unique<platform::XkbKeyNameSource>();
    ASSERT_TRUE(m_names->Valid());

    m_window = std::make_unique<platform::Window>(&m_handler);
    platform::WindowCreateParams params;
    params.title = L"Recorder";
    params.style = platform::WS_VISIBLE;
    params.rect = {100, 100, 500, 400};
    ASSERT_TRUE(m_window->Create(params));
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsVisible(); }));
    m_recording = std::make_unique<MacroRecording>(*m_window, kRecordMessage, m_window->GetHandle(), *m_names,
                                                   [this] { return m_now; });
    m_handler.recording = m_recording.get();

    // The other program: a window of a second client, which selects keys.
    const ::Window root = DefaultRootWindow(m_other);
    m_otherWindow = XCreateSimpleWindow(m_other, root, 600, 100, 300, 200, 0, 0, 0);
    XSelectInput(m_other, m_otherWindow, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(m_other, m_otherWindow);
    XEvent event;
    do XNextEvent(m_other, &event);
    while (event.type != MapNotify);
  }

  void TearDown() override {
    if (m_recording) m_recording->Stop();
    m_handler.recording = nullptr;
    m_recording.reset();
    if (m_window) m_window->Destroy();
    m_window.reset();
    PumpFor(20);
    if (m_other) XCloseDisplay(m_other);
  }

  // Types through XTest as the user would, by the key's X keycode.
  void Key(unsigned keycode, bool down) {
    XTestFakeKeyEvent(m_other, keycode, down ? True : False, CurrentTime);
    XSync(m_other, False);
  }
  void Tap(unsigned keycode) {
    Key(keycode, true);
    Key(keycode, false);
  }
  static unsigned Position(int virtualKey) { return platform::KeycodeFromKeyPosition(virtualKey); }

  bool WaitForEvents(size_t count) {
    return PumpUntil([&] { return m_handler.list.events.size() >= count; });
  }

  // Whether another client can take the keyboard now (it lets go at once).
  bool OtherCanGrab() {
    const int status = XGrabKeyboard(m_other, DefaultRootWindow(m_other), False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime);
    XUngrabKeyboard(m_other, CurrentTime);
    XSync(m_other, False);
    return status == GrabSuccess;
  }

  // Key presses and releases the other program's window received.
  int OtherKeyEvents() {
    XSync(m_other, False);
    int count = 0;
    XEvent event;
    while (XCheckWindowEvent(m_other, m_otherWindow, KeyPressMask | KeyReleaseMask, &event)) ++count;
    return count;
  }

  void Focus(::Window window) {
    XSetInputFocus(m_other, window, RevertToParent, CurrentTime);
    XSync(m_other, False);
  }

  void SetNumLock(bool on) {
    const unsigned mask = XkbKeysymToModifiers(m_other, XK_Num_Lock);
    XkbLockModifiers(m_other, XkbUseCoreKbd, mask, on ? mask : 0);
    XSync(m_other, False);
  }

  std::int64_t m_now = 5'000'000;
  Display* m_other = nullptr;
  ::Window m_otherWindow = 0;
  std::unique_ptr<platform::XkbKeyNameSource> m_names;
  RecorderWindow m_handler;
  std::unique_ptr<platform::Window> m_window;
  std::unique_ptr<MacroRecording> m_recording;
};

TEST_F(RecordingOnDisplay, HeldKeyGivesOnePressAndOneRelease) {
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  ASSERT_TRUE(m_recording->IsExclusive());
  const unsigned a = Position('A');
  Key(a, true);
  PumpFor(700);  // past the server's auto-repeat delay
  Key(a, true);  // the server reports it as one more repeat
  Key(a, false);
  ASSERT_TRUE(WaitForEvents(2));
  PumpFor(100);
  EXPECT_EQ(m_handler.list.Values(), (std::vector<int>{'A', -'A'}));
  EXPECT_GT(m_handler.keyMessages, 2) << "the hold should have delivered repeated presses";
}

TEST_F(RecordingOnDisplay, KeypadKeysAreKeypadKeysWhateverNumLockSays) {
  struct Case {
    bool numLock;
    int position;
    int recorded;
  };
  const Case cases[] = {
      {false, VirtualKey::Numpad7, 103}, {false, VirtualKey::Numpad1, 97}, {false, VirtualKey::Decimal, 110},
      {false, VirtualKey::Separator, 108}, {true, VirtualKey::Numpad7, 103}, {false, VirtualKey::Return, 13},
      {false, VirtualKey::Home, 36},
  };
  for (const Case& c : cases) {
    SetNumLock(c.numLock);
    m_handler.list.events.clear();
    ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
    Tap(Position(c.position));
    ASSERT_TRUE(WaitForEvents(2)) << c.position;
    m_recording->Stop();
    EXPECT_EQ(m_handler.list.Values(), (std::vector<int>{c.recorded, -c.recorded}))
        << "key " << c.position << " with Num Lock " << (c.numLock ? "on" : "off");
  }
  SetNumLock(false);
}

TEST_F(RecordingOnDisplay, GermanLayoutRecordsTheKeysByPosition) {
  ASSERT_TRUE(g_display->SetLayout("de"));
  // The keys that print ß and ü under the German layout.
  Display* german = XOpenDisplay(g_display->Name().c_str());
  ASSERT_NE(german, nullptr);
  const unsigned sharpS = XKeysymToKeycode(german, XK_ssharp);
  const unsigned uUmlaut = XKeysymToKeycode(german, XK_udiaeresis);
  const unsigned z = XKeysymToKeycode(german, XK_z);
  XCloseDisplay(german);
  platform::XkbKeyNameSource names;
  MacroRecording recording(*m_window, kRecordMessage, m_window->GetHandle(), names);
  m_handler.recording = &recording;

  ASSERT_TRUE(recording.Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  Tap(sharpS);
  Tap(uUmlaut);
  Tap(z);
  const bool arrived = WaitForEvents(6);
  recording.Stop();
  m_handler.recording = m_recording.get();
  ASSERT_TRUE(g_display->SetLayout("us"));
  ASSERT_TRUE(arrived);
  // Where a US board has - [ and Y; the names are what the layout prints.
  EXPECT_EQ(m_handler.list.Values(),
            (std::vector<int>{VirtualKey::OemMinus, -VirtualKey::OemMinus, VirtualKey::Oem4, -VirtualKey::Oem4, 'Y',
                              -'Y'}));
  EXPECT_EQ(m_handler.list.events[0].name, L"\u00DF");
  EXPECT_EQ(m_handler.list.events[2].name, L"\u00DC");
  EXPECT_EQ(m_handler.list.events[4].name, L"Z");
}

TEST_F(RecordingOnDisplay, KeysTypedWhileRecordingDoNotReachAnotherProgram) {
  Focus(m_otherWindow);
  Tap(Position('K'));
  EXPECT_EQ(OtherKeyEvents(), 2) << "the other program should get keys before recording";

  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  ASSERT_TRUE(m_recording->IsExclusive());
  Tap(Position('X'));
  Tap(Position(VirtualKey::Escape));
  ASSERT_TRUE(WaitForEvents(4));
  EXPECT_EQ(OtherKeyEvents(), 0);
  EXPECT_TRUE(m_recording->IsRecording()) << "Escape is recorded, it does not stop";
  EXPECT_EQ(m_handler.list.Values(), (std::vector<int>{'X', -'X', 27, -27}));

  m_recording->Stop();
  Tap(Position('K'));
  EXPECT_EQ(OtherKeyEvents(), 2) << "stopping gives the keys back";
}

TEST_F(RecordingOnDisplay, TheGrabLastsExactlyAsLongAsTheRecording) {
  ASSERT_TRUE(OtherCanGrab());
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  EXPECT_FALSE(OtherCanGrab());
  m_recording->Stop();
  EXPECT_TRUE(OtherCanGrab());
  // And when the recorder goes without being stopped (the program ends).
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  EXPECT_FALSE(OtherCanGrab());
  m_handler.recording = nullptr;
  m_recording.reset();
  EXPECT_TRUE(OtherCanGrab());
}

TEST_F(RecordingOnDisplay, LosingTheWindowEndsTheRecordingAndTheGrab) {
  struct Case {
    const char* what;
    std::function<void()> lose;
  };
  const Case cases[] = {
      {"the focus moves to another window", [&] { Focus(m_otherWindow); }},
      {"the window is hidden", [&] { m_window->Show(platform::SW_HIDE); }},
  };
  for (const Case& c : cases) {
    m_window->Show(platform::SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsVisible(); }));
    Focus(static_cast<::Window>(m_window->GetHandle()));
    m_handler.outcomes.clear();
    ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
    ASSERT_TRUE(m_recording->IsExclusive());
    c.lose();
    EXPECT_TRUE(PumpUntil([&] { return !m_recording->IsRecording(); })) << c.what;
    ASSERT_FALSE(m_handler.outcomes.empty()) << c.what;
    EXPECT_EQ(m_handler.outcomes.back(), MacroRecording::Outcome::Lost) << c.what;
    EXPECT_TRUE(OtherCanGrab()) << c.what;
  }
}

TEST_F(RecordingOnDisplay, TheLastEventThatFitsEndsTheRecording) {
  const RuleResult full = m_recording->Start(kMaxMacroEvents, kMaxMacroEvents, kNoDelays, 10);
  EXPECT_EQ(full.outcome, RuleOutcome::Refused);
  EXPECT_EQ(full.textId, kMacroFullText);
  EXPECT_EQ(full.titleId, kMacroFullTitle);
  EXPECT_TRUE(OtherCanGrab());

  ASSERT_TRUE(m_recording->Start(kMaxMacroEvents - 1, kMaxMacroEvents, kNoDelays, 10).Ok());
  Tap(Position('M'));
  Tap(Position('N'));
  ASSERT_TRUE(PumpUntil([&] { return !m_recording->IsRecording(); }));
  PumpFor(100);
  EXPECT_EQ(m_handler.list.Values(), (std::vector<int>{'M'}));
  ASSERT_FALSE(m_handler.outcomes.empty());
  EXPECT_EQ(m_handler.outcomes[0], MacroRecording::Outcome::Full);
  EXPECT_EQ(m_recording->EventCount(), kMaxMacroEvents);
  EXPECT_TRUE(OtherCanGrab());
}

TEST_F(RecordingOnDisplay, DelaysComeFromTheClockWithTheCap) {
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, DelayType::Recorded, 10).Ok());
  const unsigned a = Position('A');
  // Each event is stamped when it is handled; the clock moves in between.
  const struct {
    bool down;
    std::int64_t pauseBefore;
  } steps[] = {{true, 0}, {false, 250}, {true, 40'000}, {false, 3}};
  size_t handled = 0;
  for (const auto& step : steps) {
    m_now += step.pauseBefore;
    Key(a, step.down);
    ASSERT_TRUE(WaitForEvents(++handled));
  }
  std::vector<int> delays;
  for (const auto& e : m_handler.list.events) delays.push_back(e.delay);
  EXPECT_EQ(delays, (std::vector<int>{250, kMaxRecordedDelay, 3, 0}));
}

TEST_F(RecordingOnDisplay, KeyFieldCaptureNamesAKeyAndLeavesTheKeyboardFree) {
  ASSERT_TRUE(m_recording->BeginKeyCapture());
  EXPECT_FALSE(m_recording->IsExclusive());
  EXPECT_TRUE(OtherCanGrab());
  Tap(Position('Q'));
  ASSERT_TRUE(PumpUntil([&] { return m_recording->CapturedKey().virtual_key == 'Q'; }));
  EXPECT_EQ(m_recording->CapturedKey().name, L"Q");
  EXPECT_TRUE(m_handler.list.events.empty());
  m_recording->EndKeyCapture();
  EXPECT_EQ(m_recording->State(), RecorderState::Idle);
}

// The helper grabs the keyboard, starts a program that outlives it, and is
// killed: the grab must go with it, whatever the started program holds.
TEST_F(RecordingOnDisplay, AKilledRecorderLeavesNoGrab) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    dup2(out[1], 1);
    execl(KESTREL_GRAB_HOLDER, KESTREL_GRAB_HOLDER, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* from = fdopen(out[0], "r");
  int child = 0;
  const bool ready = std::fscanf(from, "%d", &child) == 1;
  std::fclose(from);
  EXPECT_TRUE(ready) << "the helper did not grab the keyboard";
  const bool grabbedMeanwhile = ready && !OtherCanGrab();

  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  bool freed = false;
  for (int i = 0; i < 100 && !freed; ++i) {
    freed = OtherCanGrab();
    if (!freed) usleep(10'000);
  }
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_TRUE(grabbedMeanwhile);
  EXPECT_TRUE(freed);
}

}  // namespace
