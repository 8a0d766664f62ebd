// A user records a macro on the macro page and gives it to a key.
#include "AcceptanceTest.h"
#include "platform/VirtualKeys.h"

using namespace screen_map;

class MacroJourney : public AcceptanceTest {};

TEST_F(MacroJourney, TypedKeysAreRecordedShownStoredAndReachTheKeyboardOnAKey) {
  ASSERT_TRUE(StartProgram());
  Click(kMacrosTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({355, 160, 455, 180}) > 20; }, 3000)) << "no New button";
  Click(kNewMacro);
  ASSERT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow)) << "no new macro in the list";
  // No delays, so what is recorded does not depend on the machine's speed.
  Click(kNoDelays);
  Click(kRecordButton);
  Sleep(200);
  Type('A');
  Type('B');
  Sleep(200);
  Click(kRecordButton);

  // Four rows (A down, A up, B down, B up) and nothing below them.
  EXPECT_TRUE(WaitUntil([&] { return CountBright(EventRowText(3)) > 20; }, 3000));
  for (int row = 0; row < 4; ++row) EXPECT_GT(CountBright(EventRowText(row)), 20) << "event row " << row;
  EXPECT_EQ(CountBright(EventRowText(4)), 0);

  // The store has them, as kestrelctl reads it.
  const auto macro = nlohmann::json::parse(RunCtl({"macros", "show", "1", "--json"}), nullptr, false);
  ASSERT_TRUE(macro.is_object() && macro.contains("events")) << macro.dump();
  ASSERT_EQ(macro["events"].size(), 4u) << macro.dump();
  const int values[] = {'A', 'A', 'B', 'B'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(macro["events"][i]["value"], values[i]) << i;
    EXPECT_EQ(macro["events"][i]["delay_ms"], 0) << i;
  }

  // Given to F1 from the command line, the macro reaches the keyboard with
  // the recorded keys (usage A = 0x04, B = 0x05).
  int exitCode = -1;
  RunCtl({"keys", "macro", "F1", "1"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s.contains("macros") && !s["macros"].empty(); }))
      << State().dump();
  const auto events = State()["macros"][0]["events"];
  ASSERT_EQ(events.size(), 4u) << events.dump();
  const int usages[] = {0x04, 0x04, 0x05, 0x05};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i]["usage"], usages[i]) << i;
    EXPECT_EQ(events[i]["down"], i % 2 == 0) << i;
  }
}
