// The store's note of changes the keyboard has not confirmed: set by the
// change's own statement (so committed or rolled back with it), left alone
// by what only fills a fresh store and by other connections, and cleared
// only up to the change a write carried.
#include <gtest/gtest.h>

#include <functional>

#include "StoreTestSupport.h"
#include "store/PendingWriteRecord.h"
#include "store/SQLiteAutoTransaction.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kKeys = 6;
constexpr int kLighting = 7;
constexpr int kKeyLights = 8;

class PendingWriteRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_store.Open(m_folder.WideFolder(), kKeyboard));
    ASSERT_TRUE(PendingWriteRecord::Attach(m_store));
    // What a first start fills in: profiles, the first current one, the
    // light rows and the current light mode.
    for (const wchar_t* name : {L"Profile 1", L"Profile 2"}) {
      Profile profile;
      profile.name = name;
      m_profiles.push_back(m_store.DbAddProfile(profile));
    }
    ASSERT_TRUE(m_store.DbSetCurrentProfile(m_profiles[0]));
    for (const int mode : {1, 2}) {
      LightSetting light;
      light.profile = 1;
      light.mode = mode;
      light.brightness = 4;
      ASSERT_GT(m_store.DbAddLight(light), 0);
    }
    ASSERT_TRUE(m_store.DbSetCurrentLight(1, 1));
  }

  static KeyAssignment Assignment(int profile, int key, int value) {
    return {0, profile, 0, key, 7, L"layout", 1, value, 0, 0, L"desc"};
  }

  StoreFolder m_folder;
  SettingsStore m_store;
  std::vector<int> m_profiles;
};

TEST_F(PendingWriteRecordTest, FillingAFreshStoreOwesNothing) {
  EXPECT_TRUE(PendingWriteRecord::Kinds(m_store).empty());
}

TEST_F(PendingWriteRecordTest, EachChangeTheKeyboardHoldsNotesItsKind) {
  struct Case {
    const char* what;
    std::function<void(SettingsStore&, const std::vector<int>&)> change;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {"a key assignment",
       [](SettingsStore& store, const std::vector<int>& p) { store.DbSaveKeyAssignment(Assignment(p[0], 4, 0x40)); },
       {kKeys}},
      {"another current profile",
       [](SettingsStore& store, const std::vector<int>& p) { store.DbSetCurrentProfile(p[1]); }, {kKeys}},
      {"a macro's events",
       [](SettingsStore& store, const std::vector<int>&) {
         const int macro = store.DbAddMacro(L"m");
         std::vector<MacroEvent> events(1);
         events[0].macro_id = macro;
         store.DbReplaceMacroEvents(macro, events);
       },
       {kKeys}},
      {"a light parameter",
       [](SettingsStore& store, const std::vector<int>&) {
         LightSetting light;
         store.DbGetLight(1, 1, light);
         light.brightness = 1;
         store.DbUpdateLight(1, 1, light);
       },
       {kLighting}},
      {"another light mode", [](SettingsStore& store, const std::vector<int>&) { store.DbSetCurrentLight(1, 2); },
       {kLighting}},
      {"per-key colours",
       [](SettingsStore& store, const std::vector<int>&) {
         std::vector<KeyLight> colours(1);
         colours[0].light_id = 1;
         colours[0].key_code = 4;
         colours[0].key_rgb = 0xFF;
         store.DbReplaceKeyLights(colours);
       },
       {kKeyLights}},
      {"a profile's name", [](SettingsStore& store, const std::vector<int>& p) { store.DbRenameProfile(p[0], L"x"); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(m_store.Exec("DELETE FROM t_pending_write"), 0);
    c.change(m_store, m_profiles);
    EXPECT_EQ(PendingWriteRecord::Kinds(m_store), c.kinds);
  }
}

TEST_F(PendingWriteRecordTest, TheNoteIsCommittedAndRolledBackWithTheChange) {
  {
    SQLiteAutoTransaction transaction(&m_store);
    m_store.DbSaveKeyAssignment(Assignment(m_profiles[0], 4, 0x40));
    transaction.Fail();
  }
  EXPECT_TRUE(PendingWriteRecord::Kinds(m_store).empty()) << "a change rolled back left its note";

  m_store.DbSetCurrentLight(1, 2);
  m_store.Close();
  // As the next start finds it.
  SettingsStore next;
  ASSERT_TRUE(next.Open(m_folder.WideFolder(), kKeyboard));
  EXPECT_EQ(PendingWriteRecord::Kinds(next), std::vector<int>{kLighting});
}

TEST_F(PendingWriteRecordTest, AWriteClearsOnlyTheChangesItCarried) {
  m_store.DbSaveKeyAssignment(Assignment(m_profiles[0], 4, 0x40));
  const std::int64_t carried = PendingWriteRecord::Mark(m_store, kKeys);
  ASSERT_GT(carried, 0);
  // Stored while the write was on its way.
  m_store.DbSaveKeyAssignment(Assignment(m_profiles[0], 5, 0x41));
  EXPECT_TRUE(PendingWriteRecord::Clear(m_store, kKeys, carried));
  EXPECT_EQ(PendingWriteRecord::Kinds(m_store), std::vector<int>{kKeys});
  EXPECT_TRUE(PendingWriteRecord::Clear(m_store, kKeys, PendingWriteRecord::Mark(m_store, kKeys)));
  EXPECT_TRUE(PendingWriteRecord::Kinds(m_store).empty());
}

TEST_F(PendingWriteRecordTest, AnotherConnectionSetsNoNote) {
  // kestrelctl writes the keyboard itself after its change.
  SettingsStore other;
  ASSERT_TRUE(other.Open(m_folder.WideFolder(), kKeyboard));
  other.DbSaveKeyAssignment(Assignment(m_profiles[0], 4, 0x40));
  other.DbSetCurrentLight(1, 2);
  EXPECT_TRUE(PendingWriteRecord::Kinds(m_store).empty());
}

}  // namespace
