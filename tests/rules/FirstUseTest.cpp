// First use stores the default profiles with their settings rows, and the
// light rows of the catalogue, each completely or not at all, whichever write
// a crash interrupts; the next start completes what an older build left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StoreFixture.h"
#include "lighting/LightingHost.h"
#include "lighting/LightingModel.h"
#include "store/ProfileRules.h"

namespace {

class QuietHost final : public LightingHost {
 public:
  void QueueTask(const DeviceRequest&) override {}
  bool IsLightWriteWaiting() const override { return false; }
  void ShowWaitDialog() override {}
  std::vector<KeyColour> PictureColours() const override { return {}; }
  void SetPictureColours(const std::vector<KeyColour>&) override {}
};

struct Contents {
  int profiles = 0;
  int settings = 0;
  int currentProfile = 0;
  int lights = 0;
  int currentLight = 0;
};

class FirstUseTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    m_features.default_mode = 2;
    for (int mode = 1; mode <= 6; ++mode) m_features.light_modes.push_back({std::to_wstring(300 + mode), mode, 1});
  }

  // What the program does on its first start.
  void FirstUse(SettingsStore& store) {
    ProfileRules(store, {1033, L"Profile"}, {}).LoadProfiles();
    QuietHost host;
    LightingModel(store, host).EnsureLightRows(m_features, 101);
  }

  Contents Read(SettingsStore& store) {
    Contents c;
    std::vector<Profile> profiles;
    c.profiles = store.DbListProfiles(profiles);
    c.settings = store.DbCountSettings();
    c.currentProfile = store.DbGetCurrentProfile() != 0 ? 1 : 0;
    c.lights = store.DbCountLights(1);
    c.currentLight = store.DbGetCurrentLightMode(1) != 0 ? 1 : 0;
    return c;
  }

  void ExpectComplete(const Contents& c) {
    EXPECT_EQ(c.profiles, 3);
    EXPECT_EQ(c.settings, 11);
    EXPECT_EQ(c.currentProfile, 1);
    EXPECT_EQ(c.lights, 6);
    EXPECT_EQ(c.currentLight, 1);
  }

  std::wstring Folder() const { return m_folder.wstring() + L"/"; }

  DeviceFeatures m_features;
};

TEST_F(FirstUseTest, AKillAtEveryWriteLeavesNothingOrEverythingAndTheNextStartCompletes) {
  m_store.Close();
  int kill = 1;
  for (;; ++kill) {
    SCOPED_TRACE("killed at write " + std::to_string(kill));
    m_store.Delete(Folder(), L"Rules Test");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SettingsStore store;
      if (!store.Open(Folder(), L"Rules Test")) ::_exit(2);
      int writes = 0;
      SettingsStore::SetWriteHook([&] {
        if (++writes == kill) ::kill(::getpid(), SIGKILL);
      });
      FirstUse(store);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool finished = WIFEXITED(status);
    if (finished) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
    }

    SettingsStore store;
    ASSERT_TRUE(store.Open(Folder(), L"Rules Test"));
    const Contents left = Read(store);
    const bool noProfiles = left.profiles == 0 && left.settings == 0 && left.currentProfile == 0;
    const bool allProfiles = left.profiles == 3 && left.settings == 11 && left.currentProfile == 1;
    EXPECT_TRUE(noProfiles || allProfiles) << left.profiles << " profiles, " << left.settings << " settings";
    const bool noLights = left.lights == 0 && left.currentLight == 0;
    const bool allLights = left.lights == 6 && left.currentLight == 1;
    EXPECT_TRUE(noLights || allLights) << left.lights << " light rows";
    if (finished) {
      ExpectComplete(left);
      break;
    }
    FirstUse(store);
    ExpectComplete(Read(store));
  }
  // Every write of first use was interrupted once.
  EXPECT_GT(kill, 20);
}

TEST_F(FirstUseTest, AStoreAnOlderBuildLeftPartialIsCompleted) {
  struct Case {
    const char* what;
    std::vector<std::wstring> profiles;
    bool settings;
    int lights;
  };
  const Case cases[] = {
      {"one profile, no settings", {L"Profile 1"}, false, 0},
      {"two profiles, no settings", {L"Profile 1", L"Profile 2"}, false, 3},
      {"three profiles, no settings", {L"Profile 1", L"Profile 2", L"Profile 3"}, false, 6},
      {"settings but no current profile", {L"Profile 1", L"Profile 2", L"Profile 3"}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_store.Close();
    m_store.Delete(Folder(), L"Rules Test");
    ASSERT_TRUE(m_store.Open(Folder(), L"Rules Test"));
    for (const auto& name : c.profiles) ASSERT_GT(m_store.DbAddProfile({0, name, L"", 0, 0}), 0);
    if (c.settings) {
      ASSERT_TRUE(m_store.DbWriteDefaultSettings());
    }
    for (int mode = 1; mode <= c.lights; ++mode) {
      LightSetting light;
      light.profile = 1;
      light.mode = mode;
      ASSERT_GT(m_store.DbAddLight(light), 0);
    }
    FirstUse(m_store);
    ExpectComplete(Read(m_store));
    std::vector<Profile> profiles;
    m_store.DbListProfiles(profiles);
    ASSERT_EQ(profiles.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(profiles[i].name, L"Profile " + std::to_wstring(i + 1));
    EXPECT_EQ(m_store.DbGetCurrentProfile(), profiles[0].profile);
    EXPECT_EQ(m_store.DbGetCurrentLightMode(1), 2);
  }
}

}  // namespace
