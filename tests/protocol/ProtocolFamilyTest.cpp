// Each device type belongs to one protocol family, and every part of the
// program that depends on the family gives the same answer for it: the
// bytes the protocol sends, the stream, the colour scheme report, the light
// directions and music settings of the light page, and the macro limit.
#include "ProtocolFixture.h"

#include "device/ProtocolFamily.h"
#include "model/LightCapability.h"
#include "lighting/LightDirection.h"
#include "lighting/LightModeView.h"
#include "macros/MacroRules.h"

namespace {

struct FamilyCase {
  int deviceType;
  ProtocolFamily family;
  std::optional<Transfer> lightWrite;  // how the light command travels; none when nothing is sent
  bool streams;
  bool selectsScheme;
  int leftValue;       // the stored number of the left direction
  bool ownMusicGroup;  // the light page's second music settings group
  int maxMacroEvents;
};

const FamilyCase kCases[] = {
    {100, ProtocolFamily::Command, Transfer::Report, true, true, 0, false, 80},
    {101, ProtocolFamily::Command, Transfer::Report, true, true, 0, false, 80},
    {200, ProtocolFamily::Command, Transfer::Report, true, true, 0, false, 80},
    {201, ProtocolFamily::Feature, Transfer::Feature, false, false, 1, true, 80},
    {299, ProtocolFamily::Feature, Transfer::Feature, false, false, 1, true, 80},
    {300, ProtocolFamily::Signature, Transfer::Payload, false, false, 0, false, 60},
    {399, ProtocolFamily::Signature, Transfer::Payload, false, false, 0, false, 60},
    {400, ProtocolFamily::None, std::nullopt, false, false, 0, false, 80},
};

constexpr int kPerKeyMode = 20;
constexpr int kMusicMode = 21;

TEST_F(ProtocolTest, EveryPartAgreesOnTheFamilyOfEachDeviceType) {
  AddLight(kPerKeyMode, 4, 3, 0, 0, 0x0000FF, LightCapability::PerKeyColours);
  AddLight(kMusicMode, 4, 3, 0, 0, 0x0000FF, LightCapability::Music | LightCapability::DirectionLeftRight);
  LightSetting music;
  ASSERT_TRUE(m_store.DbGetLight(1, kMusicMode, music));

  for (const FamilyCase& c : kCases) {
    SCOPED_TRACE("device type " + std::to_string(c.deviceType));
    EXPECT_EQ(FamilyOfDeviceType(c.deviceType), c.family);

    ProtocolInputs in = Inputs(c.deviceType);
    in.lightMode = kPerKeyMode;
    m_link.Clear();
    m_protocol.WriteLighting(in, m_layout);
    const auto sent = m_link.AllTransfers();
    if (c.lightWrite) {
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.front().kind, *c.lightWrite);
    } else {
      EXPECT_TRUE(sent.empty());
    }

    m_link.Clear();
    m_protocol.StreamFrame(in, m_layout, {{5, 0x00FF00}});
    EXPECT_EQ(!m_link.Transfers(Transfer::Stream).empty(), c.streams);

    m_link.Clear();
    m_protocol.SelectColourScheme(in, m_layout, 1);
    EXPECT_EQ(m_link.Transfers(Transfer::Feature).size(), c.selectsScheme ? 1u : 0u);

    EXPECT_EQ(DirectionValue(LightCapability::DirectionLeftRight, c.deviceType, LightDirection::Left), c.leftValue);
    EXPECT_EQ(DirectionValue(LightCapability::DirectionLeftRight, c.deviceType, LightDirection::Right),
              c.leftValue + 1);
    EXPECT_EQ(ViewOfLightMode(music, c.deviceType).featureMusic, c.ownMusicGroup);
    EXPECT_EQ(MaxMacroEvents(c.deviceType), c.maxMacroEvents);
  }
}

}  // namespace
