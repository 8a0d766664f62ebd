// The delays a macro plays: its delay mode decides them, the reports of the
// command and feature families carry them, and a delay a key release
// cannot carry becomes the nearest one it can.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/MacroDelays.h"
#include "device/MacroEncoding.h"

namespace {

// A down 35 ms, A up 300 ms, a row that is not played, B down 5 ms, B up 40 ms.
std::vector<MacroEvent> Rows() {
  std::vector<MacroEvent> rows(5);
  rows[0].type = 2, rows[0].value = 'A', rows[0].delay_time = 35;
  rows[1].type = 3, rows[1].value = 'A', rows[1].delay_time = 300;
  rows[2].type = 1, rows[2].value = 0, rows[2].delay_time = 70;
  rows[3].type = 2, rows[3].value = 'B', rows[3].delay_time = 5;
  rows[4].type = 3, rows[4].value = 'B', rows[4].delay_time = 40;
  return rows;
}

Macro MacroWith(int delayType, int fixedDelay) {
  Macro macro;
  macro.play_times = 1;
  macro.delay_type = delayType;
  macro.delay_time = fixedDelay;
  return macro;
}

struct ModeCase {
  const char* name;
  int delayType;
  int fixedDelay;
  std::vector<int> played;           // one per row
  std::vector<std::uint8_t> command; // the four played events, 3 bytes each
  std::vector<std::uint8_t> feature; // their delay bytes
};

const std::vector<ModeCase>& ModeCases() {
  static const std::vector<ModeCase> cases = {
      {"recorded", DelayType::Recorded, 10, {35, 300, 70, 5, 40},
       {0x04, 0x23, 0x80, 0x04, 0xAC, 0x01, 0x05, 0x05, 0x80, 0x05, 0xA8, 0x00},
       {0x03, 0x9E, 0x01, 0x84}},
      {"none", DelayType::None, 10, {0, 0, 0, 0, 0},
       {0x04, 0x00, 0x80, 0x04, 0x80, 0x00, 0x05, 0x00, 0x80, 0x05, 0x80, 0x00},
       {0x01, 0x81, 0x01, 0x81}},
      // The last played event waits for nothing.
      {"fixed 20", DelayType::Fixed, 20, {20, 20, 20, 20, 0},
       {0x04, 0x14, 0x80, 0x04, 0x94, 0x00, 0x05, 0x14, 0x80, 0x05, 0x80, 0x00},
       {0x02, 0x82, 0x02, 0x81}},
      // A delay type no page makes plays the recorded delays.
      {"unknown type", 0, 10, {35, 300, 70, 5, 40},
       {0x04, 0x23, 0x80, 0x04, 0xAC, 0x01, 0x05, 0x05, 0x80, 0x05, 0xA8, 0x00},
       {0x03, 0x9E, 0x01, 0x84}},
  };
  return cases;
}

TEST(MacroDelays, EachDelayModePlaysItsOwnDelays) {
  for (const ModeCase& c : ModeCases()) {
    EXPECT_EQ(PlayedDelays(MacroWith(c.delayType, c.fixedDelay), Rows()), c.played) << c.name;
  }
}

TEST(MacroDelays, TheCommandReportCarriesTheDelaysOfTheMode) {
  for (const ModeCase& c : ModeCases()) {
    const Macro macro = MacroWith(c.delayType, c.fixedDelay);
    const auto buffer = BuildCommandMacroBuffer(&macro, Rows());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 2, buffer.begin() + 14), c.command) << c.name;
  }
}

TEST(MacroDelays, TheFeatureRecordCarriesTheDelaysOfTheMode) {
  KeyAssignment assignment;
  assignment.key_code = 0x3A;
  assignment.macro_type = 3;
  for (const ModeCase& c : ModeCases()) {
    const Macro macro = MacroWith(c.delayType, c.fixedDelay);
    const auto record = BuildFeatureMacroRecord(1, &assignment, &macro, Rows());
    const std::vector<std::uint8_t> delays = {record[5], record[7], record[9], record[11]};
    EXPECT_EQ(delays, c.feature) << c.name;
  }
}

TEST(MacroDelays, AKeyReleaseCarriesTheNearestDelayWithoutItsFlag) {
  struct Case {
    int type;
    int typed;
    int carried;
  };
  const Case cases[] = {
      {3, 0, 0},       {3, 127, 127},   {3, 128, 127},   {3, 130, 127},     {3, 191, 127},
      {3, 192, 256},   {3, 200, 256},   {3, 255, 256},   {3, 256, 256},     {3, 383, 383},
      {3, 400, 383},   {3, 450, 512},   {3, 1000, 1024}, {3, 1050, 1050},   {3, 30900, 30847}, {3, 31000, 31000},
      // Presses and other rows carry every delay.
      {2, 200, 200},   {2, 130, 130},   {0, 200, 200},   {1, 130, 130},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CarriedDelay(c.type, c.typed), c.carried) << "type " << c.type << ", " << c.typed << " ms";
  }
  // A carried delay arrives as itself: the release's delay bits with the
  // flag taken off.
  for (int delay = 0; delay <= 31000; ++delay) {
    const int carried = CarriedDelay(3, delay);
    ASSERT_EQ(carried & 0x80, 0) << delay;
    ASSERT_LE(carried, 31000) << delay;
  }
}

// A release's delay stored before the rule (or written into the file by
// hand) reaches the keyboard as the nearest carried delay, not 128 ms less.
TEST(MacroDelays, AnUncarriedStoredDelayIsSentAsTheNearestCarriedOne) {
  std::vector<MacroEvent> rows(2);
  rows[0].type = 2, rows[0].value = 'A', rows[0].delay_time = 200;
  rows[1].type = 3, rows[1].value = 'A', rows[1].delay_time = 200;
  const Macro macro = MacroWith(DelayType::Recorded, 10);
  const auto buffer = BuildCommandMacroBuffer(&macro, rows);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 2, buffer.begin() + 8),
            (std::vector<std::uint8_t>{0x04, 0xC8, 0x80, 0x04, 0x80, 0x01}));
}

TEST(MacroDelays, AFixedDelayFollowsReleasesSoItIsCarriedToo) {
  EXPECT_EQ(CarriedFixedDelay(200), 256);
  EXPECT_EQ(CarriedFixedDelay(50), 50);
  Macro macro = MacroWith(DelayType::Fixed, 140);
  std::vector<MacroEvent> rows = Rows();
  CarryDelays(macro, rows);
  EXPECT_EQ(macro.delay_time, 127);
  const std::vector<int> delays = {rows[0].delay_time, rows[1].delay_time, rows[3].delay_time, rows[4].delay_time};
  EXPECT_EQ(delays, (std::vector<int>{35, 300, 5, 40}));
  rows[4].delay_time = 200;
  rows[3].delay_time = 200;
  CarryDelays(macro, rows);
  EXPECT_EQ(rows[4].delay_time, 256);
  EXPECT_EQ(rows[3].delay_time, 200) << "a press carries every delay";
}

}  // namespace
