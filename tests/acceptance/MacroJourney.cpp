// A user records a macro on the macro page and gives it to a key.
#include <filesystem>

#include "AcceptanceTest.h"
#include "platform/VirtualKeys.h"

using namespace screen_map;

namespace {

// The recording indicator's red text.
bool IsRecordingRed(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r >= 200 && g < 120 && b < 120;
}

}  // namespace

class MacroJourney : public AcceptanceTest {};

TEST_F(MacroJourney, TypedKeysAreRecordedShownStoredAndReachTheKeyboardOnAKey) {
  ASSERT_TRUE(StartProgram());
  Click(kMacrosTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({355, 160, 455, 180}) > 20; }, kWaitMs)) << "no New button";
  Click(kNewMacro);
  ASSERT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow)) << "no new macro in the list";
  // No delays, so what is recorded does not depend on the machine's speed.
  Click(kNoDelays);
  Click(kRecordButton);
  // The red "Recording" shows once the keyboard is taken for the macro.
  ASSERT_TRUE(WaitUntil([&] { return CountPixels(kRecordingIndicator, IsRecordingRed) > 20; }, kWaitMs))
      << "not recording";
  Type('A');
  Type('B');
  // Each key shows in the list as it is recorded.
  EXPECT_TRUE(WaitUntil([&] { return CountBright(EventRowText(3)) > 20; }, kWaitMs));
  Click(kRecordButton);
  EXPECT_TRUE(WaitUntil([&] { return CountPixels(kRecordingIndicator, IsRecordingRed) == 0; }, kWaitMs))
      << "still recording";

  // Four rows (A down, A up, B down, B up) and nothing below them.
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

  // Exported to a file and imported again: a second macro named after the
  // file, with the same keys.
  Click(kExportMacro);
  ASSERT_TRUE(AnswerFileQuestion("Export macro", "Macro 1.xml", "exports/hi.xml"));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Path("home/exports/hi.xml")); }, kWaitMs));
  Click(kImportMacro);
  ASSERT_TRUE(AnswerFileQuestion("Import macro", "", "exports/hi.xml"));
  // The import says what it added.
  ASSERT_TRUE(AnswerMessageBox());
  EXPECT_TRUE(WaitUntil([&] { return CountBright({125, 88 + 32, 300, 104 + 32}) > 20; }, kWaitMs))
      << "no second macro in the list";
  const auto listed = nlohmann::json::parse(RunCtl({"macros", "list", "--json"}), nullptr, false);
  ASSERT_TRUE(listed.is_array() && listed.size() == 2) << listed.dump();
  EXPECT_EQ(listed[1]["name"], "hi");
  EXPECT_EQ(listed[1]["key_events"], 4);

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
