#pragma once
// What the recorder tests on a real X server share: the program's own
// server (started once, before anything opens the display), the recorder's
// window and an event list, and helpers that type through XTest from a
// second client, as another program or the user would.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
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

// The program's own X server; null when it could not be started.
PrivateDisplay* RecorderTestDisplay();


constexpr uint32_t kRecordMessage = 1654;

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
    if (!RecorderTestDisplay()) GTEST_SKIP() << "Xvfb could not be started";
    ASSERT_TRUE(platform::OpenDisplay());
    m_other = XOpenDisplay(RecorderTestDisplay()->Name().c_str());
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
    EXPECT_TRUE(PumpUntilSettled());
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

