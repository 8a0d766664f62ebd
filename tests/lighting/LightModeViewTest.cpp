// What the light page shows for a mode's row: the groups its capability
// bits offer and the values they start from; the colour texts' clamping.
#include "lighting/LightModeView.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/LightCapability.h"
#include "lighting/LightDirection.h"

namespace {

LightSetting Row(int bits) {
  LightSetting row;
  row.config_func = bits;
  row.brightness = 3;
  row.speed = 2;
  row.direction = 0;
  row.colorful = 0;
  row.colorindex = 4;
  row.color_value = 0x123456;
  return row;
}

TEST(LightModeViewTest, BrightnessAndLeftRightOnly) {
  const LightModeView view = ViewOfLightMode(Row(LightCapability::Brightness | LightCapability::DirectionLeftRight), 101);
  EXPECT_TRUE(view.brightness);
  EXPECT_EQ(view.brightnessValue, 3);
  EXPECT_TRUE(view.directionLeftRight);
  EXPECT_TRUE(view.leftChecked);
  for (bool hidden : {view.speed, view.directionUpDown, view.singleColour, view.colourEditor, view.presetColours,
                      view.perKey, view.music, view.screen}) {
    EXPECT_FALSE(hidden);
  }
  EXPECT_EQ(view.speedValue, 0);
  EXPECT_EQ(view.pictureMode, LightPictureMode::Normal);
}

TEST(LightModeViewTest, GroupsFollowTheBits) {
  struct Case {
    int bits;
    int deviceType;
    int direction;
    int colorful;
    bool leftRight, upDown, leftChecked, upChecked;
    std::uint32_t editor;
    LightPictureMode picture;
  };
  const Case cases[] = {
      // The feature family's left is 1.
      {LightCapability::DirectionLeftRight, 201, 1, 0, true, false, true, false, 0x123456, LightPictureMode::Normal},
      {LightCapability::DirectionLeftRight, 101, 1, 0, true, false, false, false, 0x123456, LightPictureMode::Normal},
      // Up and down only without left and right.
      {LightCapability::DirectionUpDown, 101, 2, 0, false, true, false, true, 0x123456, LightPictureMode::Normal},
      {LightCapability::DirectionUpDown | LightCapability::DirectionLeftRight, 101, 2, 0, true, false, false, true,
       0x123456, LightPictureMode::Normal},
      // The feature family counts up and down on from its right, 2.
      {LightCapability::DirectionUpDown, 201, 3, 0, false, true, false, true, 0x123456, LightPictureMode::Normal},
      {LightCapability::DirectionUpDown, 201, 2, 0, false, true, false, false, 0x123456, LightPictureMode::Normal},
      // The editor starts from red while the multicolour switch is on.
      {LightCapability::ColourRgb | LightCapability::ColourfulSwitch, 101, 0, 1, false, false, true, false, 0x0000FF,
       LightPictureMode::Normal},
      {LightCapability::PerKeyColours | LightCapability::ColourRgb, 101, 0, 0, false, false, true, false, 0x123456,
       LightPictureMode::PerKey},
      {LightCapability::Music, 101, 0, 0, false, false, true, false, 0x123456, LightPictureMode::Live},
      {LightCapability::Screen, 101, 0, 0, false, false, true, false, 0x123456, LightPictureMode::Live},
  };
  for (const auto& c : cases) {
    LightSetting row = Row(c.bits);
    row.direction = c.direction;
    row.colorful = c.colorful;
    const LightModeView view = ViewOfLightMode(row, c.deviceType);
    const auto where = ::testing::Message() << "bits " << std::hex << c.bits << " device " << std::dec << c.deviceType;
    EXPECT_EQ(view.directionLeftRight, c.leftRight) << where;
    EXPECT_EQ(view.directionUpDown, c.upDown) << where;
    EXPECT_EQ(view.leftChecked, c.leftChecked) << where;
    EXPECT_EQ(view.upChecked, c.upChecked) << where;
    EXPECT_EQ(view.editorColour, c.editor) << where;
    EXPECT_EQ(view.pictureMode, c.picture) << where;
    EXPECT_EQ(view.pictureMulticolour, c.colorful == 1) << where;
  }
}

// The numbers the page and kestrelctl store and send for each direction:
// the command protocol counts from 0, the feature protocol from 1; a mode
// takes only the pair it offers.
TEST(LightModeViewTest, DirectionNumbersFollowTheFamilyAndTheMode) {
  constexpr int kLeftRight = LightCapability::DirectionLeftRight;
  constexpr int kUpDown = LightCapability::DirectionUpDown;
  struct Case {
    int bits;
    int deviceType;
    LightDirection direction;
    std::optional<int> value;
  };
  const Case cases[] = {
      {kLeftRight, 101, LightDirection::Left, 0},   {kLeftRight, 101, LightDirection::Right, 1},
      {kLeftRight, 201, LightDirection::Left, 1},   {kLeftRight, 201, LightDirection::Right, 2},
      {kUpDown, 101, LightDirection::Up, 2},        {kUpDown, 101, LightDirection::Down, 3},
      {kUpDown, 201, LightDirection::Up, 3},        {kUpDown, 201, LightDirection::Down, 4},
      {kUpDown, 101, LightDirection::Left, std::nullopt},
      {kLeftRight | kUpDown, 101, LightDirection::Up, std::nullopt},
      {LightCapability::Brightness, 101, LightDirection::Right, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto where = ::testing::Message() << "bits " << std::hex << c.bits << std::dec << " device " << c.deviceType
                                            << " " << DirectionWord(c.direction);
    EXPECT_EQ(DirectionValue(c.bits, c.deviceType, c.direction), c.value) << where;
    if (c.value) {
      EXPECT_EQ(ShownDirection(c.bits, c.deviceType, *c.value), c.direction) << where;
    }
  }
}

TEST(LightModeViewTest, MusicSettingsGroupFollowsTheDeviceFamily) {
  struct Case {
    int bits;
    int deviceType;
    bool music, featureMusic;
  };
  const Case cases[] = {
      {LightCapability::Music, 101, true, false},
      {LightCapability::Music, 199, true, false},
      // 200 is the last type of the command family, whose music settings
      // are the first group.
      {LightCapability::Music, 200, true, false},
      {LightCapability::Music, 201, true, true},
      {LightCapability::Music | LightCapability::Brightness, 299, true, true},
      {LightCapability::Music, 300, true, false},
      {LightCapability::Screen, 250, false, false},
  };
  for (const auto& c : cases) {
    const LightModeView view = ViewOfLightMode(Row(c.bits), c.deviceType);
    EXPECT_EQ(view.music, c.music) << "device " << c.deviceType;
    EXPECT_EQ(view.featureMusic, c.featureMusic) << "device " << c.deviceType;
  }
}

TEST(LightModeViewTest, ColourTextsAreClamped) {
  struct Case {
    const wchar_t* text;
    int value;
    bool rewrite;
  };
  const Case cases[] = {{L"0", 0, false},     {L"255", 255, false}, {L"300", 255, true},  {L"99999999999", 255, true},
                        {L"", 0, false},      {L"abc", 0, false},   {L"12a", 12, false},  {L" 7", 7, false},
                        {L"256", 255, true}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ColourText read = ReadColourText(cases[i].text);
    EXPECT_EQ(read.value, cases[i].value) << "case " << i;
    EXPECT_EQ(read.rewrite, cases[i].rewrite) << "case " << i;
  }
  EXPECT_EQ(ColourOfParts(255, 0, 0), 0x0000FFu);
  EXPECT_EQ(ColourOfParts(1, 2, 3), 0x030201u);
}

}  // namespace
