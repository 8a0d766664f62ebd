// The away light is laid over the stored light as the protocol writes it,
// never into the store, and the stored light comes back as it was.
#include "lighting/AwayLightSource.h"

#include <gtest/gtest.h>

#include "../protocol/ProtocolFixture.h"

namespace {

constexpr std::uint8_t kLightModeCommand = 0x88;
constexpr std::uint8_t kLightParameterCommand = 0x89;

class AwayLightSourceTest : public ProtocolTest {
 protected:
  void SetUp() override {
    ProtocolTest::SetUp();
    AddLight(1, 4, 2, 0, 0, 0x00FF00, 0x001);
    AddLight(2, 3, 1, 0, 0, 0x0000FF, 0x001);
  }

  AwayLightSource m_away{m_source};
  ReportProtocol m_awayProtocol{m_away, m_link, m_link};
};

TEST_F(AwayLightSourceTest, EachChoiceIsWrittenOverTheStoredLightAndTheStoredLightComesBack) {
  struct Case {
    const char* what;
    AwayLight away;
    int mode;
    int brightness;
  };
  const Case cases[] = {
      {"dim", {SessionLightChoice::Dim, 0}, 1, 1},
      {"off", {SessionLightChoice::Off, 0}, 1, 0},
      {"another mode", {SessionLightChoice::Mode, 2}, 2, 3},
      {"a mode without a row is dark", {SessionLightChoice::Mode, 9}, 1, 0},
  };
  for (const Case& c : cases) {
    ProtocolInputs inputs = Inputs();
    inputs.lightMode = 1;
    EXPECT_TRUE(m_away.Show(c.away)) << c.what;
    ProtocolSnapshot shown = m_away.Read(inputs, StoredPart::Light, 0);
    ASSERT_TRUE(shown.light) << c.what;
    EXPECT_EQ(shown.light->mode, c.mode) << c.what;
    EXPECT_EQ(shown.light->brightness, c.brightness) << c.what;
    // The store still holds the user's light.
    LightSetting stored;
    ASSERT_TRUE(m_store.DbGetLight(1, 1, stored));
    EXPECT_EQ(stored.brightness, 4) << c.what;
    EXPECT_TRUE(m_away.Show(std::nullopt)) << c.what;
    shown = m_away.Read(inputs, StoredPart::Light, 0);
    ASSERT_TRUE(shown.light) << c.what;
    EXPECT_EQ(shown.light->mode, 1) << c.what;
    EXPECT_EQ(shown.light->brightness, 4) << c.what;
  }
}

TEST_F(AwayLightSourceTest, TheProtocolWritesTheAwayLightAndThenTheStoredOneWhole) {
  ASSERT_TRUE(m_away.Show(AwayLight{SessionLightChoice::Mode, 2}));
  ProtocolInputs inputs = Inputs();
  inputs.lightMode = 1;
  const auto write = [&] {
    m_link.Clear();
    m_awayProtocol.State().LightModeSent = false;
    m_awayProtocol.WriteLighting(inputs, m_layout);
    m_awayProtocol.WriteLighting(inputs, m_layout);
    std::pair<int, int> sent{-1, -1};
    for (const LinkEvent& event : m_link.Transfers(Transfer::Report)) {
      if (event.bytes[1] == kLightModeCommand) sent.first = event.bytes[3];
      if (event.bytes[1] == kLightParameterCommand) sent.second = event.bytes[7];
    }
    return sent;
  };
  EXPECT_EQ(write(), std::make_pair(2, 3));
  ASSERT_TRUE(m_away.Show(std::nullopt));
  EXPECT_EQ(write(), std::make_pair(1, 4));
  // Showing the same light twice changes nothing.
  EXPECT_FALSE(m_away.Show(std::nullopt));
}

TEST_F(AwayLightSourceTest, OnlyTheLightIsLaidOver) {
  Assign(4, 1, 5);
  ASSERT_TRUE(m_away.Show(AwayLight{SessionLightChoice::Off, 0}));
  const ProtocolSnapshot shown = m_away.Read(Inputs(), StoredPart::KeyAssignments, 0);
  EXPECT_FALSE(shown.light);
  EXPECT_EQ(shown.assignments.size(), 1u);
}

}  // namespace
