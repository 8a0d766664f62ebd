#include "store/ActivationRules.h"

#include <fstream>
#include <iterator>

#include "StoreFixture.h"
#include "store/ProfileFile.h"
#include "store/ProfileRules.h"
#include "store/SQLiteStatement.h"

namespace {

class ActivationRulesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    const auto profiles = Profiles().LoadProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) m_id[i] = profiles[i].profile;
  }
  ProfileRules Profiles() { return ProfileRules(m_store, {1033, L"Profile"}, {}); }

  // The schema SQL SQLite keeps for a table: what older programs rely on.
  std::string TableSql(const char* table) {
    SQLiteStatement query;
    if (m_store.Prepare(query, "SELECT sql FROM sqlite_master WHERE name = ?") != 0) return {};
    query.BindText(1, table, -1);
    return query.Step() == 100 ? query.ColumnText(0) : std::string();
  }

  int m_id[3] = {};
};

TEST_F(ActivationRulesTest, ApplicationIdsAreCheckedLikeNames) {
  const struct {
    std::wstring typed;
    RuleOutcome outcome;
    int text;
    std::wstring stored;
  } cases[] = {
      {L"firefox", RuleOutcome::Done, 0, L"firefox"},
      {L"  Gimp\t", RuleOutcome::Done, 0, L"Gimp"},
      {L"org.freedesktop.Platform.VeryLong.Application.Name.That.Is.Still.Fine", RuleOutcome::Done, 0,
       L"org.freedesktop.Platform.VeryLong.Application.Name.That.Is.Still.Fine"},
      {L"", RuleOutcome::Refused, kApplicationEmptyText, L""},
      {L"   ", RuleOutcome::Refused, kApplicationEmptyText, L""},
      {L"fire\nfox", RuleOutcome::Refused, kApplicationCharactersText, L""},
      {L"evil\u202Eexe", RuleOutcome::Refused, kApplicationCharactersText, L""},
      {std::wstring(kMaxApplicationIdLength + 1, L'a'), RuleOutcome::Refused, kApplicationTooLongText, L""},
  };
  for (const auto& c : cases) {
    ActivationRules rules(m_store);
    const RuleResult result = rules.Add(m_id[0], c.typed);
    EXPECT_EQ(result.outcome, c.outcome) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(result.textId, c.text);
    const auto listed = rules.ListOf(m_id[0]);
    if (c.outcome == RuleOutcome::Done) {
      ASSERT_FALSE(listed.empty());
      bool found = false;
      for (const auto& rule : listed) found = found || rule.application == c.stored;
      EXPECT_TRUE(found);
      EXPECT_TRUE(rules.Remove(m_id[0], c.stored).Ok());
    }
    EXPECT_TRUE(rules.ListOf(m_id[0]).empty());
  }
}

TEST_F(ActivationRulesTest, AProgramActivatesOneProfileOnly) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[0], L"firefox").Ok());
  const RuleResult taken = rules.Add(m_id[1], L"firefox");
  EXPECT_EQ(taken.outcome, RuleOutcome::Refused);
  EXPECT_EQ(taken.textId, kApplicationTakenText);
  // The same rule again is no second row; it comes back switched on.
  ASSERT_TRUE(rules.SetEnabled(m_id[0], L"firefox", false).Ok());
  EXPECT_TRUE(rules.Add(m_id[0], L"firefox").Ok());
  const auto listed = rules.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].profile, m_id[0]);
  EXPECT_TRUE(listed[0].enabled);
  // Case matters, as it does for WM_CLASS.
  EXPECT_TRUE(rules.Add(m_id[1], L"Firefox").Ok());
  EXPECT_EQ(rules.Add(4711, L"gimp").outcome, RuleOutcome::NotFound);
  EXPECT_EQ(rules.Remove(m_id[2], L"firefox").outcome, RuleOutcome::NotFound);
}

TEST_F(ActivationRulesTest, TheProgramInFrontChoosesItsRuleElseTheDefault) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"firefox").Ok());
  ASSERT_TRUE(rules.Add(m_id[2], L"Gimp").Ok());
  ASSERT_TRUE(rules.SetEnabled(m_id[2], L"Gimp", false).Ok());
  const struct {
    std::wstring front;
    int defaultProfile;
    int profile;
    bool byRule;
  } cases[] = {
      {L"firefox", 0, m_id[1], true},   {L"firefox", m_id[0], m_id[1], true}, {L"xterm", 0, 0, false},
      {L"xterm", m_id[0], m_id[0], false}, {L"Gimp", m_id[0], m_id[0], false}, {L"", m_id[0], m_id[0], false},
      {L"FIREFOX", 0, 0, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(rules.SetDefaultProfile(c.defaultProfile).Ok());
    const ActivationChoice choice = rules.ChoiceFor(c.front);
    EXPECT_EQ(choice.profile, c.profile) << std::string(c.front.begin(), c.front.end());
    EXPECT_EQ(choice.byRule, c.byRule);
  }
  EXPECT_EQ(rules.SetDefaultProfile(4711).outcome, RuleOutcome::NotFound);
}

TEST_F(ActivationRulesTest, ADeletedProfileTakesItsRulesAndItsDefaultAlong) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"firefox").Ok());
  ASSERT_TRUE(rules.Add(m_id[1], L"Gimp").Ok());
  ASSERT_TRUE(rules.Add(m_id[2], L"xterm").Ok());
  ASSERT_TRUE(rules.SetDefaultProfile(m_id[1]).Ok());
  ASSERT_TRUE(Profiles().DeleteProfile(m_id[1]).Ok());
  const auto listed = rules.List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].application, L"xterm");
  EXPECT_EQ(rules.DefaultProfile(), 0);
  SQLiteStatement rows;
  ASSERT_EQ(m_store.Prepare(rows, "SELECT count(*) FROM t_profile_app"), 0);
  ASSERT_EQ(rows.Step(), 100);
  EXPECT_EQ(rows.ColumnInt(0), 1) << "the rows themselves are gone, not only hidden";
  // The program is free for another profile now.
  EXPECT_TRUE(rules.Add(m_id[0], L"firefox").Ok());
}

TEST_F(ActivationRulesTest, ADeleteByAConnectionWithoutTheTriggerLeavesNoRuleBehind) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"firefox").Ok());
  {
    // An older program (or one that never made ActivationRules) deletes.
    SettingsStore other;
    ASSERT_TRUE(other.Open(m_folder.wstring() + L"/", L"Rules Test"));
    ASSERT_TRUE(other.DbRemoveProfile(m_id[1]));
  }
  EXPECT_TRUE(rules.List().empty());
  EXPECT_EQ(rules.ChoiceFor(L"firefox").profile, 0);
  EXPECT_TRUE(rules.Add(m_id[0], L"firefox").Ok()) << "the left row must not hold the name";
}

TEST_F(ActivationRulesTest, TheOlderTablesKeepTheirSchema) {
  const std::string before = TableSql("t_profile_data") + TableSql("t_key_macro_data") + TableSql("t_configdata");
  ASSERT_FALSE(before.empty());
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[0], L"firefox").Ok());
  EXPECT_EQ(TableSql("t_profile_data") + TableSql("t_key_macro_data") + TableSql("t_configdata"), before);
  EXPECT_FALSE(TableSql("t_profile_app").empty());
  // Reopened, the file still has the rule and makes no second table.
  m_store.Close();
  ASSERT_TRUE(m_store.Open(m_folder.wstring() + L"/", L"Rules Test"));
  ActivationRules again(m_store);
  EXPECT_EQ(again.ChoiceFor(L"firefox").profile, m_id[0]);
}

}  // namespace

namespace {

class ActivationFileTest : public ActivationRulesTest {
 protected:
  std::string Path(const char* name) { return (m_folder / name).string(); }
  std::wstring WidePath(const char* name) { return (m_folder / name).wstring(); }
  void Write(const char* name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Read(const char* name) {
    std::ifstream file(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
};

TEST_F(ActivationFileTest, AnExportCarriesItsProgramsAndOnlyThen) {
  ASSERT_EQ(ExportProfile(m_store, WidePath("plain.xml"), m_id[0], L"Plain"), ExportResult::Saved);
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"steam").Ok());
  ASSERT_TRUE(rules.Add(m_id[1], L"Gimp", false).Ok());
  ASSERT_EQ(ExportProfile(m_store, WidePath("game.xml"), m_id[1], L"Game"), ExportResult::Saved);
  // A profile without programs is written as it always was.
  EXPECT_EQ(Read("plain.xml").find("activation"), std::string::npos);
  const std::string game = Read("game.xml");
  const size_t at = game.find("<activation>");
  ASSERT_NE(at, std::string::npos) << game;
  EXPECT_NE(game.find("<program name=\"Gimp\" enabled=\"0\"/>", at), std::string::npos) << game;
  EXPECT_NE(game.find("<program name=\"steam\" enabled=\"1\"/>", at), std::string::npos) << game;
  EXPECT_GT(at, game.find("keyitems")) << "after everything older readers look for";

  // Imported elsewhere: a new profile with both programs, free there.
  ASSERT_TRUE(rules.Remove(m_id[1], L"steam").Ok());
  ASSERT_TRUE(rules.Remove(m_id[1], L"Gimp").Ok());
  const ProfileImport imported = ImportProfile(m_store, WidePath("game.xml"));
  ASSERT_TRUE(imported.imported);
  const auto listed = rules.ListOf(imported.profile);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].application, L"Gimp");
  EXPECT_FALSE(listed[0].enabled);
  EXPECT_EQ(listed[1].application, L"steam");
  EXPECT_TRUE(listed[1].enabled);
}

TEST_F(ActivationFileTest, AnImportKeepsOnlyValidFreeNames) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[0], L"taken").Ok());
  Write("in.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n"
        "</keyitems>\r\n<activation>\r\n"
        "<program name=\"steam\" enabled=\"1\"/>\r\n"
        "<program name=\"  spaced \"/>\r\n"
        "<program name=\"line&#10;break\" enabled=\"1\"/>\r\n"
        "<program name=\"\" enabled=\"1\"/>\r\n"
        "<program name=\"" + std::string(kMaxApplicationIdLength + 1, 'a') + "\" enabled=\"1\"/>\r\n"
        "<program name=\"taken\" enabled=\"1\"/>\r\n"
        "</activation>\r\n</profile>\r\n");
  const ProfileImport imported = ImportProfile(m_store, WidePath("in.xml"));
  ASSERT_TRUE(imported.imported);
  std::vector<std::wstring> names;
  for (const auto& rule : rules.ListOf(imported.profile)) names.push_back(rule.application);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"spaced", L"steam"}));
  // The program another profile held stays with it.
  EXPECT_EQ(rules.ChoiceFor(L"taken").profile, m_id[0]);
}

}  // namespace
