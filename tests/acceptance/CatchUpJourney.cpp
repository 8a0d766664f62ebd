// The program dies after storing a profile switch and before sending it
// (the fault hook ends it there); the next start sends what the keyboard
// missed as soon as it finds the keyboard.
#include "AcceptanceTest.h"
#include "KeyOnA.h"

using namespace key_on_a;
using namespace screen_map;

namespace {
// The exit code the hook ends the program with.
constexpr int kFaultExit = 86;

}  // namespace

class CatchUpJourney : public AcceptanceTest {};

TEST_F(CatchUpJourney, ASwitchStoredButNeverSentReachesTheKeyboardAtTheNextStart) {
  // The second profile gives A the function F7; the first one, current,
  // leaves it alone, and the keyboard holds the first.
  int exitCode = -1;
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"profiles", "select", "2"}, {"keys", "set", "A", "F7"}, {"profiles", "select", "1"}}) {
    RunCtl(command, &exitCode);
    ASSERT_EQ(exitCode, 0) << command[0] << " " << command[1];
  }
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s.contains("key_map") && !AHoldsF7(s); }))
      << State().dump();
  ASSERT_EQ(StoredCurrentProfile(), 1);

  m_extraEnvironment["KESTREL_FAULT_EXIT_BEFORE_WRITE"] = "1";
  ASSERT_TRUE(StartProgram());
  Click(ProfileRow(1));
  const std::optional<int> ended = m_program.WaitForExit(kWaitMs);
  ASSERT_TRUE(ended.has_value()) << "the program did not end before its write";
  EXPECT_EQ(*ended, kFaultExit);
  // Stored, and the keyboard still has the first profile.
  EXPECT_EQ(StoredCurrentProfile(), 2);
  EXPECT_FALSE(AHoldsF7(State())) << State().dump();

  m_extraEnvironment.erase("KESTREL_FAULT_EXIT_BEFORE_WRITE");
  // The key page now marks the second profile, not the first.
  ASSERT_TRUE(StartProgram(false)) << "no window at the next start";
  EXPECT_TRUE(WaitForState(AHoldsF7, kDetectionMs + kWaitMs))
      << "the next start did not send the switch: " << State().dump();
  EXPECT_TRUE(WaitForPixel(ProfileRow(1), kSelectedRow));
}
