// A user who cannot see the screen runs the program with a screen reader:
// a client nobody here wrote (pyatspi) finds the window on the desktop's
// accessibility bus and works it without pointer or keys, and what it does
// reaches the keyboard and the store.
#include "AcceptanceTest.h"
#include "AccessibilityDesktop.h"

namespace {
constexpr char kProgram[] = "Kestrel";

// F5's slot in the decoded key map, and its entry once it plays or pauses.
constexpr const char* kSlotOfF5 = "6";
const nlohmann::json kPlayPause = nlohmann::json::array({233, 32});

bool F5PlaysAndPauses(const nlohmann::json& state) {
  return state.contains("key_map") && state["key_map"].contains(kSlotOfF5) && state["key_map"][kSlotOfF5] == kPlayPause;
}
}  // namespace

class AccessibilityJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    const std::string missing = AccessibilityDesktop::Missing();
    ASSERT_TRUE(missing.empty()) << "the accessibility journey needs " << missing;
    ASSERT_TRUE(m_desktop.Start(Path("logs/a11y"))) << "the accessibility bus did not start";
    for (const auto& [name, value] : m_desktop.Environment()) m_extraEnvironment[name] = value;
  }

  // Runs the client; fails the test with what it said when it did not succeed.
  std::string Ask(const std::vector<std::string>& arguments) {
    const auto result = m_desktop.Client(kProgram, arguments);
    EXPECT_EQ(result.exitCode, 0) << "client " << ::testing::PrintToString(arguments) << ": " << result.output;
    return result.output;
  }

  nlohmann::json StoredProfiles() {
    return nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
  }

  AccessibilityDesktop m_desktop;
};

TEST_F(AccessibilityJourney, AScreenReaderUserSetsUpTheKeyboard) {
  ASSERT_TRUE(m_desktop.SetEnabled(true));
  ASSERT_TRUE(StartProgram());

  // The home page says the keyboard is there.
  Ask({"select", "page tab list", "", "Home"});
  Ask({"has", "Keyboard connected"});

  // On the keys page F5 is found in the picture by its name, chosen, and
  // given a media function from the function list.
  Ask({"select", "page tab list", "", "Keys"});
  ASSERT_FALSE(F5PlaysAndPauses(State()));
  Ask({"select", "table", "", "F5"});
  Ask({"action", "list item", "Play / Pause"});
  ASSERT_TRUE(WaitForState(F5PlaysAndPauses)) << State().dump();
  // The key now says what it does.
  std::string said;
  EXPECT_TRUE(WaitUntil([&] { return (said = Ask({"cell", "F5"})).find("F5: Play / Pause") != std::string::npos; },
                        kWaitMs))
      << said;

  // A profile is renamed through the text interface of its row.
  Ask({"action", "list item", "Profile 2"});
  Ask({"action", "push button", "Rename"});
  Ask({"text", "entry", "Profile 2", "Quiet"});
  EXPECT_TRUE(WaitUntil(
      [&] {
        const nlohmann::json profiles = StoredProfiles();
        return profiles.is_array() && profiles.size() > 1 && profiles[1].value("stored_name", "") == "Quiet";
      },
      kWaitMs))
      << StoredProfiles().dump();

  // Breathing is chosen from the mode list and the brightness set to 2.
  Ask({"select", "page tab list", "", "Lighting"});
  Ask({"action", "list item", "Breathing"});
  Ask({"value", "slider", "Brightness", "2"});
  EXPECT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.contains("light") && s["light"]["mode"] == 2 && s["light"]["brightness"] == 2;
  })) << State().dump();
}
