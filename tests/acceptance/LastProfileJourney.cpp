// A user with one profile left presses Delete: the keyboard needs a
// profile, so it stays, and a message says why and what to do instead of
// the button doing nothing without a word.
#include <nlohmann/json.hpp>

#include "AcceptanceTest.h"

using namespace screen_map;

namespace {

constexpr ClientPoint kDeleteProfile{160, 75};

}  // namespace

class LastProfileJourney : public AcceptanceTest {};

TEST_F(LastProfileJourney, DeletingTheLastProfileSaysWhyItStays) {
  for (const char* profile : {"2", "3"}) {
    int exitCode = -1;
    RunCtl({"profiles", "delete", profile}, &exitCode);
    ASSERT_EQ(exitCode, 0) << profile;
  }
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow));
  Click(kDeleteProfile);
  EXPECT_TRUE(AnswerMessageBox()) << "Delete did nothing without a word";
  const auto listed = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
  ASSERT_TRUE(listed.is_array()) << listed.dump();
  EXPECT_EQ(listed.size(), 1u) << listed.dump();
  EXPECT_EQ(StoredCurrentProfile(), 1);
}
