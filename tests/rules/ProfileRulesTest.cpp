#include "store/ProfileRules.h"

#include "StoreFixture.h"
#include "store/NameRefusal.h"

namespace {

class ProfileRulesTest : public StoreTest {
 protected:
  ProfileRules Rules(int language = 1033) {
    return ProfileRules(m_store, {language, language == 1033 ? L"Profile" : L"Profil"}, {L"bad"});
  }
};

TEST_F(ProfileRulesTest, FreshStoreGetsThreeProfilesAndDefaultSettings) {
  auto rules = Rules();
  const auto profiles = rules.LoadProfiles();
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0].name, L"Profile 1");
  EXPECT_EQ(profiles[2].name, L"Profile 3");
  EXPECT_EQ(rules.CurrentProfile(), profiles[0].profile);
  SQLiteStatement count;
  ASSERT_EQ(m_store.Prepare(count, "SELECT count(*) FROM t_configdata"), 0);
  ASSERT_EQ(count.Step(), 100);
  EXPECT_EQ(count.ColumnInt(0), 11);
  EXPECT_EQ(rules.LoadProfiles().size(), 3u) << "a second load creates nothing";
}

TEST_F(ProfileRulesTest, NamesAreNeverBuiltFromAnEmptyWord) {
  ProfileRules rules(m_store, {1031, L""}, {});
  const auto profiles = rules.LoadProfiles();
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0].name, L"Profile 1");
  ASSERT_TRUE(rules.AddProfile().Ok());
  EXPECT_EQ(rules.LoadProfiles().back().name, L"Profile 4");
}

TEST_F(ProfileRulesTest, AddUsesTheFirstFreeShownNameAndStopsAt200) {
  auto rules = Rules(1055);
  rules.LoadProfiles();  // Profil 1..3
  auto added = rules.AddProfile();
  ASSERT_TRUE(added.Ok());
  std::wstring name;
  ASSERT_TRUE(m_store.DbGetProfileName(added.id, name));
  EXPECT_EQ(name, L"Profil 4");
  EXPECT_EQ(rules.AddProfile(L"bad name").textId, 330);
  while (rules.LoadProfiles().size() < 200) ASSERT_TRUE(rules.AddProfile().Ok());
  const auto refused = rules.AddProfile();
  EXPECT_EQ(refused.outcome, RuleOutcome::Refused);
  EXPECT_EQ(refused.textId, 295);
  EXPECT_EQ(refused.titleId, 65);
}

TEST_F(ProfileRulesTest, RenameRefusesEmptyAndBlockedNamesAndKeepsTheOld) {
  auto rules = Rules();
  const int id = rules.LoadProfiles()[1].profile;
  const struct {
    std::wstring name;
    int text;
  } refusals[] = {{L"", kNameEmptyText}, {L"   ", kNameEmptyText}, {L"\t \u00A0", kNameEmptyText}, {L"So BAD", 330}};
  for (const auto& bad : refusals) {
    const auto r = rules.RenameProfile(id, bad.name);
    EXPECT_EQ(r.outcome, RuleOutcome::Refused);
    EXPECT_EQ(r.textId, bad.text);
    EXPECT_EQ(r.titleId, 33);
  }
  std::wstring name;
  ASSERT_TRUE(m_store.DbGetProfileName(id, name));
  EXPECT_EQ(name, L"Profile 2");
  EXPECT_TRUE(rules.RenameProfile(id, L"Games").Ok());
  EXPECT_EQ(rules.RenameProfile(999, L"Games").outcome, RuleOutcome::NotFound);
}

// A name is stored without the spaces at its ends, by every door (the
// list's rename, kestrelctl, the bus all come here); one of spaces only is
// refused as empty, not made into "Profile 4".
TEST_F(ProfileRulesTest, NamesAreStoredTrimmedAndSpacesOnlyAreEmpty) {
  auto rules = Rules();
  const int id = rules.LoadProfiles()[1].profile;
  ASSERT_TRUE(rules.RenameProfile(id, L"  Games  ").Ok());
  std::wstring name;
  ASSERT_TRUE(m_store.DbGetProfileName(id, name));
  EXPECT_EQ(name, L"Games");
  EXPECT_EQ(rules.AddProfile(L" Games").textId, kNameTakenText);
  const auto added = rules.AddProfile(L"\tWork ");
  ASSERT_TRUE(added.Ok());
  ASSERT_TRUE(m_store.DbGetProfileName(added.id, name));
  EXPECT_EQ(name, L"Work");
  const size_t before = rules.LoadProfiles().size();
  EXPECT_EQ(rules.AddProfile(L"  ").textId, kNameEmptyText);
  EXPECT_EQ(rules.LoadProfiles().size(), before);
}

TEST_F(ProfileRulesTest, DeleteKeepsTheLastProfileAndMovesCurrent) {
  auto rules = Rules();
  const auto profiles = rules.LoadProfiles();
  ASSERT_TRUE(rules.DeleteProfile(profiles[0].profile).Ok());
  EXPECT_EQ(rules.CurrentProfile(), profiles[1].profile);
  ASSERT_TRUE(rules.DeleteProfile(profiles[2].profile).Ok());
  EXPECT_EQ(rules.DeleteProfile(profiles[1].profile).outcome, RuleOutcome::Refused);
  EXPECT_EQ(rules.LoadProfiles().size(), 1u);
  EXPECT_EQ(rules.SelectProfile(profiles[0].profile).outcome, RuleOutcome::NotFound);
}

}  // namespace
