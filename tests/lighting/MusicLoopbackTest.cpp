// The music light on a real sound server (the test run's PulseAudio with a
// null sink): a tone played into the default sink lights the columns of its
// band, and the light follows the default sink when it is switched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "SoundServer.h"
#include "lighting/Visualizer.h"
#include "platform/AudioLoopback.h"
#include "tests/common/Deadline.h"
#include "tests/common/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// Height of the bar in each column of the picture (red bars on black).
std::array<int, kPictureColumns> BarHeights(const Visualizer& visualizer) {
  std::array<int, kPictureColumns> heights{};
  visualizer.ReadPicture([&](const LightPicture& picture) {
    for (int x = 0; x < kPictureColumns; ++x) {
      for (int y = 1; y < kPictureRows; ++y) heights[static_cast<std::size_t>(x)] += picture.At(x, y) != 0 ? 1 : 0;
    }
  });
  return heights;
}

class MusicLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER") || !SoundServerAvailable()) {
      GTEST_SKIP() << "no sound server (the test run starts one)";
    }
    m_sink = RunCommand("pactl get-default-sink");
    ASSERT_FALSE(m_sink.empty());
    ASSERT_TRUE(m_toneFolder.IsValid());
    m_tone = m_toneFolder.Path("tone.raw");
    WriteTone(m_tone, 1000.0, 0.25f, 20.0);
    auto loopback = platform::AudioLoopback::Create();
    m_loopback = loopback.get();
    m_visualizer = std::make_unique<Visualizer>(std::move(loopback));
    m_visualizer->ChangeSettings([](VisualizerSettings& s) {
      s.foregroundStyle = 2;
      s.backgroundStyle = 0;
    });
    m_visualizer->SetEnabled(true);
    m_visualizer->Start();
  }
  void TearDown() override {
    m_visualizer.reset();
    if (!m_sink.empty()) RunCommand("pactl set-default-sink " + m_sink);
  }

  // The columns of a 1 kHz tone: every group of four values (two stereo
  // frames) is one sample, 24000 a second, so 1 kHz falls on bins 10 and 11
  // of 256, levels 40-47, spread by the moving average.
  ::testing::AssertionResult ToneLit() const {
    const auto heights = BarHeights(*m_visualizer);
    const auto peak = std::max_element(heights.begin(), heights.end()) - heights.begin();
    if (heights[static_cast<std::size_t>(peak)] < 8) return ::testing::AssertionFailure() << "no bar";
    if (peak < 34 || peak > 54) return ::testing::AssertionFailure() << "highest bar in column " << peak;
    for (int x : {0, 130, 200, 255}) {
      if (heights[static_cast<std::size_t>(x)] != 0) {
        return ::testing::AssertionFailure() << "column " << x << " lit " << heights[static_cast<std::size_t>(x)];
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::string m_sink;
  TempFolder m_toneFolder{"kestrel-tone"};
  std::string m_tone;
  platform::AudioLoopback* m_loopback = nullptr;
  std::unique_ptr<Visualizer> m_visualizer;
};

TEST_F(MusicLoopbackTest, ToneLightsItsColumns) {
  ASSERT_TRUE(PollUntil([&] { return m_loopback->Status().capturing; })) << "no recording stream";
  EXPECT_EQ(m_loopback->Status().outputName, m_sink);
  TonePlayer player(m_tone, m_sink);
  EXPECT_TRUE(PollUntil([&] { return static_cast<bool>(ToneLit()); })) << ToneLit().message();
}

TEST_F(MusicLoopbackTest, SwitchingTheDefaultSinkKeepsTheLightGoing) {
  ASSERT_TRUE(PollUntil([&] { return m_loopback->Status().capturing; })) << "no recording stream";
  const std::string module = RunCommand("pactl load-module module-null-sink sink_name=kestrel_switch rate=48000");
  ASSERT_FALSE(module.empty());
  RunCommand("pactl set-default-sink kestrel_switch");
  EXPECT_TRUE(PollUntil([&] { return m_loopback->Status().outputName == "kestrel_switch" && m_loopback->Status().capturing; }))
      << "still on " << m_loopback->Status().outputName;
  {
    TonePlayer player(m_tone, "kestrel_switch");
    EXPECT_TRUE(PollUntil([&] { return static_cast<bool>(ToneLit()); })) << ToneLit().message();
  }
  // Taking the sink away moves the light back to the remaining default.
  RunCommand("pactl unload-module " + module);
  EXPECT_TRUE(PollUntil([&] { return m_loopback->Status().outputName == m_sink && m_loopback->Status().capturing; }))
      << "on " << m_loopback->Status().outputName;
}

}  // namespace
