// Which profile the program in front makes current, on a real store, with
// the focus changes handed in as the watcher hands them.
#include "app/FocusProfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "store/ActivationRules.h"
#include "store/ProfileRules.h"
#include "store/SettingsStore.h"

namespace {

class ScriptedWatcher final : public platform::FocusWatcher {
 public:
  bool Available() const override { return true; }
  platform::FocusWatcherSource Source() const override { return platform::FocusWatcherSource::X11ActiveWindow; }
  std::vector<std::wstring> OpenApplications() const override { return {}; }
};

class FocusProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() /
               ("kestrel-focus-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder / "db");
    ASSERT_TRUE(m_store.Open(m_folder.wstring() + L"/", L"Focus Test"));
    const auto profiles = ProfileRules(m_store, {1033, L"Profile"}, {}).LoadProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) m_id[i] = profiles[i].profile;
    ASSERT_TRUE(m_store.DbSetCurrentProfile(m_id[0]));

    FocusProfiles::Host host;
    host.postToUi = [](std::function<void()> work) { work(); };
    host.currentProfile = [this] { return m_store.DbGetCurrentProfile(); };
    // As the window does: the store's current profile, then the write.
    host.selectProfile = [this](int profile) {
      m_store.DbSetCurrentProfile(profile);
      m_sent.push_back(profile);
    };
    host.showReason = [] {};
    m_follow = std::make_unique<FocusProfiles>(m_store, std::move(host), [this](platform::FocusWatcher::Callback callback) {
      m_callback = std::move(callback);
      return std::make_unique<ScriptedWatcher>();
    });
    m_follow->Start();
  }
  void TearDown() override {
    m_follow.reset();
    m_store.Close();
    std::filesystem::remove_all(m_folder);
  }

  void Focus(const std::wstring& application, bool own = false) { m_callback({application, own}); }
  int Current() { return m_store.DbGetCurrentProfile(); }

  std::filesystem::path m_folder;
  SettingsStore m_store;
  int m_id[3] = {};
  std::unique_ptr<FocusProfiles> m_follow;
  platform::FocusWatcher::Callback m_callback;
  std::vector<int> m_sent;
};

TEST_F(FocusProfilesTest, EachProgramBringsItsProfileAndKestrelItselfNone) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"Alpha").Ok());
  ASSERT_TRUE(rules.Add(m_id[2], L"Gamma").Ok());
  ASSERT_TRUE(rules.SetDefaultProfile(m_id[0]).Ok());
  const struct {
    std::wstring front;
    bool own;
    int current;
    std::wstring reason;
  } steps[] = {
      {L"Alpha", false, m_id[1], L"Alpha"}, {L"Gamma", false, m_id[2], L"Gamma"},
      {L"Kestrel", true, m_id[2], L"Gamma"},  // the user edits: nothing moves
      {L"Beta", false, m_id[0], L""},        // no rule: the default
      {L"", false, m_id[0], L""},            // the desktop: the default
      {L"Alpha", false, m_id[1], L"Alpha"},
  };
  for (const auto& step : steps) {
    Focus(step.front, step.own);
    EXPECT_EQ(Current(), step.current) << std::string(step.front.begin(), step.front.end());
    EXPECT_EQ(m_follow->ActiveApplication(), step.reason);
  }
  // Each switch sent once, none for Kestrel or for a profile already current.
  EXPECT_EQ(m_sent, (std::vector<int>{m_id[1], m_id[2], m_id[0], m_id[1]}));
}

TEST_F(FocusProfilesTest, WithoutADefaultTheProfileChosenBeforeComesBack) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"Alpha").Ok());
  ASSERT_TRUE(rules.Add(m_id[2], L"Gamma").Ok());
  Focus(L"Beta");
  EXPECT_EQ(Current(), m_id[0]);
  Focus(L"Alpha");
  EXPECT_EQ(Current(), m_id[1]);
  Focus(L"Gamma");
  EXPECT_EQ(Current(), m_id[2]);
  Focus(L"Beta");
  EXPECT_EQ(Current(), m_id[0]) << "the user's own profile, not the last rule's";
  // A switched-off rule speaks no more.
  ASSERT_TRUE(rules.SetEnabled(m_id[1], L"Alpha", false).Ok());
  Focus(L"Alpha");
  EXPECT_EQ(Current(), m_id[0]);
}

TEST_F(FocusProfilesTest, AChoiceByHandHoldsUntilTheFocusMovesOn) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"Alpha").Ok());
  ASSERT_TRUE(rules.SetDefaultProfile(m_id[0]).Ok());
  Focus(L"Alpha");
  ASSERT_EQ(Current(), m_id[1]);
  // The user comes to Kestrel and picks the third profile in the list.
  Focus(L"Kestrel", true);
  ASSERT_TRUE(m_store.DbSetCurrentProfile(m_id[2]));
  m_follow->OnManualChoice(m_id[2]);
  // Editing the rules in Kestrel moves nothing either.
  ASSERT_TRUE(rules.Add(m_id[0], L"Beta").Ok());
  m_follow->OnRulesChanged();
  EXPECT_EQ(Current(), m_id[2]);
  EXPECT_TRUE(m_follow->ActiveApplication().empty());
  // Back in the program: its rule again.
  Focus(L"Alpha");
  EXPECT_EQ(Current(), m_id[1]);
}

TEST_F(FocusProfilesTest, NoRulesNoSwitchAndADeletedProfileIsNotBroughtBack) {
  for (const auto* front : {L"Alpha", L"Beta", L""}) Focus(front);
  EXPECT_TRUE(m_sent.empty()) << "nothing is followed without rules";

  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"Alpha").Ok());
  ASSERT_TRUE(m_store.DbSetCurrentProfile(m_id[2]));
  m_follow->OnManualChoice(m_id[2]);
  Focus(L"Alpha");
  ASSERT_EQ(Current(), m_id[1]);
  // The profile to go back to is deleted meanwhile (by kestrelctl).
  ASSERT_TRUE(ProfileRules(m_store, {1033, L"Profile"}, {}).DeleteProfile(m_id[2]).Ok());
  m_sent.clear();
  Focus(L"Beta");
  EXPECT_TRUE(m_sent.empty());
  EXPECT_EQ(Current(), m_id[1]);
}

}  // namespace

// Once the desktop's shell reports, its word counts: the display server's
// watcher (which names programs by window class, not desktop file) is no
// longer heard, and Kestrel's own ids are Kestrel itself.
TEST_F(FocusProfilesTest, TheShellsReportsOutrankTheWatcherAndNameKestrelByItsDesktopFile) {
  ActivationRules rules(m_store);
  ASSERT_TRUE(rules.Add(m_id[1], L"org.mozilla.firefox").Ok());
  ASSERT_TRUE(rules.Add(m_id[2], L"firefox").Ok());
  EXPECT_EQ(m_follow->Feed(), FocusFeed::X11);
  Focus(L"firefox");
  EXPECT_EQ(Current(), m_id[2]);

  const struct {
    std::wstring reported;
    int current;
  } steps[] = {
      {L"org.mozilla.firefox", m_id[1]},
      {L"org.kestrel.Kestrel", m_id[1]},  // Kestrel's window: nothing moves
      {L"KESTREL", m_id[1]},
      {L"gedit", m_id[0]},  // no rule: the profile from before the rules
  };
  for (const auto& step : steps) {
    m_follow->OnShellReport(FocusFeed::GnomeExtension, step.reported);
    EXPECT_EQ(Current(), step.current) << std::string(step.reported.begin(), step.reported.end());
  }
  EXPECT_EQ(m_follow->Feed(), FocusFeed::GnomeExtension);
  // The X server's word for the same window changes nothing now.
  Focus(L"firefox");
  EXPECT_EQ(Current(), m_id[0]);
}
