// A user gives a key another function on the key page and later gives it
// its own function back; then carries a profile out to a file and in again.
#include <filesystem>

#include "AcceptanceTest.h"
#include "KeyOnA.h"
#include "ScreenProbe.h"

using namespace key_on_a;
using namespace screen_map;

class KeysJourney : public AcceptanceTest {
 protected:
  // Chooses the A key on the picture and F7 in the function list.
  void GiveAF7() {
    Click(kKeyA);
    Click(kFunctionF7);
  }
  // Right-clicks the A key and takes the first row of its menu, "Restore".
  bool RestoreA() {
    Click(kKeyA, 3);
    return ChooseMenuRow(0, 4);
  }
};

TEST_F(KeysJourney, AKeyGetsAFunctionFromTheListAndItsDefaultBackFromTheMenu) {
  ASSERT_TRUE(StartProgram());
  ASSERT_FALSE(AHoldsF7(State()));

  GiveAF7();
  ASSERT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  const auto keys = nlohmann::json::parse(RunCtl({"keys", "show", "--json"}), nullptr, false);
  ASSERT_TRUE(keys.is_object() && keys.contains("keys")) << keys.dump();
  EXPECT_EQ(keys["keys"].size(), 1u) << keys.dump();

  ASSERT_TRUE(RestoreA()) << "no key menu";
  EXPECT_TRUE(WaitForState(AIsPlain)) << State()["key_map"].dump();
  const auto after = nlohmann::json::parse(RunCtl({"keys", "show", "--json"}), nullptr, false);
  ASSERT_TRUE(after.is_object() && after.contains("keys")) << after.dump();
  EXPECT_TRUE(after["keys"].empty()) << after.dump();
}

TEST_F(KeysJourney, AnExportedProfileComesBackAsANewProfileThatReachesTheKeyboard) {
  ASSERT_TRUE(StartProgram());
  GiveAF7();
  ASSERT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  const auto profiles = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
  ASSERT_TRUE(profiles.is_array() && profiles.size() == 3) << profiles.dump();
  const std::string name = profiles[0]["name"];

  Click(kExportProfile);
  ASSERT_TRUE(AnswerFileQuestion("Export profile", name + ".xml", "game.xml"));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Path("home/game.xml")); }, kWaitMs));

  // The current profile loses the function, so only the imported one can
  // bring it back.
  ASSERT_TRUE(RestoreA()) << "no key menu";
  ASSERT_TRUE(WaitForState(AIsPlain)) << State()["key_map"].dump();

  Click(kImportProfile);
  ASSERT_TRUE(AnswerFileQuestion("Import", "", "game.xml"));
  // The import says what it added.
  ASSERT_TRUE(AnswerMessageBox());
  // A fourth row in the list, named after the file.
  ASSERT_TRUE(WaitUntil([&] { return CountBright(ProfileRowText(3)) > 20; }, kWaitMs)) << "no fourth profile listed";
  EXPECT_EQ(CountBright(ProfileRowText(4)), 0);
  const auto listed = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
  ASSERT_TRUE(listed.is_array() && listed.size() == 4) << listed.dump();
  EXPECT_EQ(listed[3]["name"], "game");

  // Chosen in the list, it is current and its function reaches the keyboard.
  Click(ProfileRow(3));
  EXPECT_TRUE(WaitForPixel(ProfileRow(3), kSelectedRow));
  EXPECT_TRUE(WaitForPixelGone(ProfileRow(0), kSelectedRow));
  EXPECT_TRUE(WaitForState(AHoldsF7)) << State()["key_map"].dump();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
        return now.is_array() && now.size() == 4 && now[3].value("current", false);
      },
      kWaitMs));
}
