// Recording on a real X server with real key input (XTest from a second
// client, as another program or the user would type): what the macro gets,
// which keys other programs still see, and when the keyboard grab goes.
// The server is the program's own (RecordingFixture.h), so grabs and layout
// changes disturb no other test.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "RecordingFixture.h"
#include "tests/common/Deadline.h"

namespace {

TEST_F(RecordingOnDisplay, HeldKeyGivesOnePressAndOneRelease) {
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  ASSERT_TRUE(m_recording->IsExclusive());
  const unsigned a = Position('A');
  Key(a, true);
  // The press has reached the recorder: the next press of the held key is
  // one the server reports as a repeat.
  ASSERT_TRUE(PumpUntil([&] { return m_handler.keyMessages >= 1; }));
  Key(a, true);  // the server reports it as one more repeat
  Key(a, false);
  ASSERT_TRUE(WaitForEvents(2));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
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
  ASSERT_TRUE(RecorderTestDisplay()->SetLayout("de"));
  // The keys that print ß and ü under the German layout.
  Display* german = XOpenDisplay(RecorderTestDisplay()->Name().c_str());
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
  ASSERT_TRUE(RecorderTestDisplay()->SetLayout("us"));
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

TEST_F(RecordingOnDisplay, KeysOfAnEndedRecordingStayOutOfTheNextOne) {
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  // Typed, read by the capture and posted, but not handled yet.
  Tap(Position('O'));
  usleep(200'000);
  m_recording->Stop();
  ASSERT_TRUE(m_recording->Start(0, kMaxMacroEvents, kNoDelays, 10).Ok());
  Tap(Position('P'));
  ASSERT_TRUE(WaitForEvents(2));
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
  PumpFor(100);
  EXPECT_EQ(m_handler.list.Values(), (std::vector<int>{'P', -'P'}));
  EXPECT_GE(m_handler.keyMessages, 4) << "the first recording's keys should have been delivered late";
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
  // A fixed pause: it shows that nothing more comes, and only time can show an absence.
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
  const bool freed = PollUntil([this] { return OtherCanGrab(); });
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_TRUE(grabbedMeanwhile);
  EXPECT_TRUE(freed);
}

}  // namespace
