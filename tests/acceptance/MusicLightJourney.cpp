// A user picks the music light and plays a tone: the keyboard's streamed
// frames and the picture on the screen light up with the sound.
#include <algorithm>

#include "AcceptanceTest.h"
#include "DesktopHelpers.h"
#include "tests/lighting/SoundServer.h"

using namespace screen_map;

namespace {

// The summed brightness of the lit slots of the keyboard's last frame.
int FrameLight(const nlohmann::json& state) {
  int sum = 0;
  if (!state.contains("last_frame")) return 0;
  for (const auto& [slot, colour] : state["last_frame"].items()) {
    sum += colour[0].get<int>() + colour[1].get<int>() + colour[2].get<int>();
  }
  return sum;
}

// Strongly coloured pixels: lit outlines, not the grey key labels.
bool Vivid(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  const int most = std::max({r, g, b}), least = std::min({r, g, b});
  return most >= 150 && most - least >= 120;
}

// Kestrel's recording streams on the sound server (the tone players'
// streams are playback streams).
int RecordingStreams() {
  const std::string listed = RunCommand("pactl list short source-outputs");
  return listed.empty() ? 0 : static_cast<int>(std::count(listed.begin(), listed.end(), '\n')) + 1;
}

}  // namespace

class MusicLightJourney : public AcceptanceTest {};

TEST_F(MusicLightJourney, ATonePlayedLightsTheStreamedFramesAndThePicture) {
  if (!SoundServerAvailable()) GTEST_SKIP() << "no sound server: run through make test, which starts one";
  const std::string sink = RunCommand("pactl get-default-sink");
  ASSERT_FALSE(sink.empty());
  ASSERT_TRUE(StartProgram());
  Click(kLightTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs));
  Click(ModeRow(kMusicRow));
  ASSERT_TRUE(WaitForPixel(ModeRow(kMusicRow), kSelectedRow));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.value("streaming", false) && s.value("frames_streamed", 0) > 20;
  })) << State().dump();

  // In silence the frames stay dark: five frames read a few frames apart,
  // the first some 18 frames (0.3 s) on.
  int quiet = 0;
  int streamed = State().value("frames_streamed", 0);
  for (int i = 0, gap = 18; i < 5; ++i, gap = 4) {
    nlohmann::json frame;
    ASSERT_TRUE(WaitForState([&](const nlohmann::json& s) {
      frame = s;
      return s.value("frames_streamed", 0) >= streamed + gap;
    })) << State().dump();
    streamed = frame.value("frames_streamed", 0);
    quiet = std::max(quiet, FrameLight(frame));
  }
  EXPECT_EQ(quiet, 0);
  const int quietPicture = CountPixels(kKeyboardPicture, Vivid);

  {
    const std::string tone = Path("tone.raw");
    WriteTone(tone, 440.0, 0.5f, 4.0);
    TonePlayer player(tone, sink);
    int loud = 0;
    EXPECT_TRUE(WaitUntil([&] { return (loud = FrameLight(State())) > 2000; }, kWaitMs)) << "with the tone " << loud;
    // The picture shows the bars: lit key outlines in the bar colours.
    EXPECT_TRUE(WaitUntil([&] { return CountPixels(kKeyboardPicture, Vivid) > quietPicture + 1500; }, kWaitMs))
        << "vivid pixels in silence " << quietPicture << ", now " << CountPixels(kKeyboardPicture, Vivid);
  }
  // The light follows the sound: the bars fall once the tone stops.
  EXPECT_TRUE(WaitUntil([&] { return FrameLight(State()) == 0; }, kWaitMs)) << FrameLight(State());
  EXPECT_TRUE(State().value("streaming", false));
}

// The music light keeps listening whatever the user does with the window:
// other pages and back to the light page, minimised and shown, hidden and
// shown.  After each, the program records the sound again and the
// keyboard's frames light up with a tone and go dark after it.
TEST_F(MusicLightJourney, TheMusicLightKeepsListeningThroughPagesMinimiseAndHiding) {
  if (!SoundServerAvailable()) GTEST_SKIP() << "no sound server: run through make test, which starts one";
  const std::string sink = RunCommand("pactl get-default-sink");
  ASSERT_FALSE(sink.empty());
  desktop::Openbox openbox;
  ASSERT_TRUE(openbox.Running());
  ASSERT_TRUE(StartProgram());
  Click(kLightTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs));
  Click(ModeRow(kMusicRow));
  ASSERT_TRUE(WaitForPixel(ModeRow(kMusicRow), kSelectedRow));
  const std::string tone = Path("tone.raw");
  WriteTone(tone, 440.0, 0.5f, 2.0);
  const auto followsTheSound = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(WaitUntil([] { return RecordingStreams() == 1; }, kWaitMs)) << RecordingStreams() << " recording";
    {
      TonePlayer player(tone, sink);
      EXPECT_TRUE(WaitUntil([&] { return FrameLight(State()) > 2000; }, kWaitMs)) << FrameLight(State());
    }
    EXPECT_TRUE(WaitUntil([&] { return FrameLight(State()) == 0; }, kWaitMs)) << FrameLight(State());
  };
  followsTheSound("music chosen");
  Click(kKeysTab);
  followsTheSound("on the keys page");
  Click(kLightTab);
  followsTheSound("back on the light page");
  Click(kMacrosTab);
  Click(kLightTab);
  followsTheSound("light page after the macro page");

  const unsigned long window = m_window.id;
  int code = -1;
  Click(kMinimiseButton);
  ASSERT_TRUE(WaitUntil([&] { return MainWindows().empty(); }, kWaitMs)) << "the window was not minimised";
  followsTheSound("minimised");
  RunCtl({"show"}, &code);
  ASSERT_TRUE(WaitUntil([&] { return FindWindow() && m_window.id == window; }, kWaitMs)) << "show did not bring it back";
  followsTheSound("shown after minimising");

  // Closing hides the window (the first close asks).
  Click(kCloseButton);
  ASSERT_TRUE(ClickInWindow("CloseWindowTipDlg", kHideChoice));
  ASSERT_TRUE(ClickInWindow("CloseWindowTipDlg", kConfirmClose));
  ASSERT_TRUE(WaitUntil([&] { return MainWindows().empty(); }, kWaitMs)) << "the window was not hidden";
  followsTheSound("hidden");
  RunCtl({"show"}, &code);
  ASSERT_TRUE(WaitUntil([&] { return FindWindow(); }, kWaitMs)) << "show did not bring it back";
  followsTheSound("shown after hiding");
}
