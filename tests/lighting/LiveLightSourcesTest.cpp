// Which live source works for a shown mode: the visualizer for music modes,
// the screen light for screen modes, neither when the page is not shown.
// Sound is captured only while the visualizer works.
#include <gtest/gtest.h>

#include <memory>

#include "model/LightCapability.h"
#include "lighting/LiveLightStep.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "platform/AudioLoopback.h"

namespace {

// Remembers whether it was asked to capture; captures nothing.
class FakeLoopback final : public platform::AudioLoopback {
 public:
  explicit FakeLoopback(bool& capturing) : m_capturing(capturing) { m_capturing = true; }
  void SetCapturing(bool on) override { m_capturing = on; }
  void Reopen() override {}
  void TakePackets(const PacketReader&) override {}
  void Discard() override {}
  platform::AudioLoopbackStatus Status() const override { return {}; }

 private:
  bool& m_capturing;
};

TEST(LiveLightSourcesTest, OnlyTheShownModesSourceWorks) {
  struct Case {
    int capabilities;
    bool shown;
    bool music;
    bool screen;
  };
  const Case cases[] = {
      {LightCapability::Music, true, true, false},
      {LightCapability::Music | LightCapability::Brightness, true, true, false},
      {LightCapability::Screen, true, false, true},
      {LightCapability::Music | LightCapability::Screen, true, true, false},
      {LightCapability::Music, false, false, false},
      {LightCapability::Screen, false, false, false},
      {LightCapability::PerKeyColours, true, false, false},
  };
  bool capturing = true;
  Visualizer visualizer(std::make_unique<FakeLoopback>(capturing));
  EXPECT_FALSE(capturing) << "captures sound before the music light is shown";
  ScreenLight screen([] { return nullptr; });
  LiveLightStep step(visualizer, screen);
  for (const auto& c : cases) {
    // Start from the opposite, so that every case has to set both.
    visualizer.SetEnabled(!c.music);
    screen.SetEnabled(!c.screen);
    step.ShowSources(c.capabilities, c.shown);
    EXPECT_EQ(visualizer.Enabled(), c.music) << std::hex << c.capabilities << " shown " << c.shown;
    EXPECT_EQ(capturing, c.music) << std::hex << c.capabilities << " shown " << c.shown;
    EXPECT_EQ(screen.Enabled(), c.screen) << std::hex << c.capabilities << " shown " << c.shown;
  }
}

}  // namespace
