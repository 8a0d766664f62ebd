// The one rule of the light that follows the session, the words every door
// spells the choices with, and the choices as the store keeps them.
#include "lighting/SessionLight.h"

#include <gtest/gtest.h>

#include "../protocol/ProtocolFixture.h"
#include "lighting/SessionLightStore.h"

namespace {

constexpr SessionLightSetting kKeep{SessionLightChoice::Keep, 0};
constexpr SessionLightSetting kDim{SessionLightChoice::Dim, 0};
constexpr SessionLightSetting kOff{SessionLightChoice::Off, 0};

SessionState State(bool sleep, bool shutdown, bool lockedHint, bool screenSaver, bool idle) {
  SessionState state;
  state.preparingForSleep = sleep;
  state.preparingForShutdown = shutdown;
  state.lockedHint = lockedHint;
  state.screenSaverActive = screenSaver;
  state.idle = idle;
  return state;
}

TEST(SessionLightRule, EachStateShowsItsChoiceInOrderOfPrecedence) {
  SessionLightChoices choices;
  choices.suspend = kOff;
  choices.shutdown = SessionLightSetting{SessionLightChoice::Mode, 3};
  choices.lock = kDim;
  choices.idleMinutes = 5;
  struct Case {
    const char* what;
    SessionState state;
    std::optional<AwayLight> expected;
  };
  const Case cases[] = {
      {"nothing away", State(false, false, false, false, false), std::nullopt},
      {"sleep", State(true, false, false, false, false), AwayLight{SessionLightChoice::Off, 0}},
      {"shutdown before sleep", State(true, true, true, false, true), AwayLight{SessionLightChoice::Mode, 3}},
      {"sleep before the lock", State(true, false, true, false, false), AwayLight{SessionLightChoice::Off, 0}},
      {"locked hint", State(false, false, true, false, false), AwayLight{SessionLightChoice::Dim, 0}},
      {"screen saver", State(false, false, false, true, false), AwayLight{SessionLightChoice::Dim, 0}},
      {"the lock before idleness", State(false, false, true, false, true), AwayLight{SessionLightChoice::Dim, 0}},
      {"idle", State(false, false, false, false, true), AwayLight{SessionLightChoice::Off, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(AwayLightFor(c.state, choices), c.expected) << c.what;
}

TEST(SessionLightRule, DefaultsKeepTheLockScreenLitAndNeverGoIdle) {
  const SessionLightChoices defaults;
  EXPECT_EQ(AwayLightFor(State(false, false, true, true, true), defaults), std::nullopt);
  EXPECT_EQ(AwayLightFor(State(false, false, false, false, true), defaults), std::nullopt);
  EXPECT_EQ(AwayLightFor(State(true, false, false, false, false), defaults), (AwayLight{SessionLightChoice::Off, 0}));
  EXPECT_EQ(AwayLightFor(State(false, true, false, false, false), defaults), (AwayLight{SessionLightChoice::Off, 0}));
}

TEST(SessionLightWords, ReadBackWhatTheyWriteAndRefuseTheRest) {
  for (const SessionLightSetting& setting : {kKeep, kDim, kOff, SessionLightSetting{SessionLightChoice::Mode, 1},
                                             SessionLightSetting{SessionLightChoice::Mode, 255}}) {
    EXPECT_EQ(ParseSessionLightWord(SessionLightWord(setting)), setting) << SessionLightWord(setting);
  }
  for (const char* word : {"", "Off", "mode:", "mode:0", "mode:256", "mode:-1", "mode:1x", "mode:0001", "bright"}) {
    EXPECT_EQ(ParseSessionLightWord(word), std::nullopt) << word;
  }
}

class SessionLightStoreTest : public ProtocolTest {};

TEST_F(SessionLightStoreTest, ChoicesComeBackAsStoredAndMissingRowsReadAsDefaults) {
  EXPECT_EQ(LoadSessionLightChoices(m_store), SessionLightChoices{});
  SessionLightChoices choices;
  choices.suspend = kKeep;
  choices.shutdown = kDim;
  choices.lock = SessionLightSetting{SessionLightChoice::Mode, 4};
  choices.idleMinutes = 60;
  ASSERT_TRUE(SaveSessionLightChoices(m_store, choices));
  EXPECT_EQ(LoadSessionLightChoices(m_store), choices);
  // Stored again, each key keeps one row.
  ASSERT_TRUE(SaveSessionLightChoices(m_store, choices));
  SQLiteStatement count;
  ASSERT_EQ(m_store.Prepare(count, "SELECT count(*) FROM t_configdata WHERE key LIKE 'session_%'"), 0);
  ASSERT_EQ(count.Step(), 100);
  EXPECT_EQ(count.ColumnInt(0), 4);
}

TEST_F(SessionLightStoreTest, UnreadableRowsReadAsDefaults) {
  ASSERT_TRUE(m_store.DbSetConfigValue(L"session_lock_light", L"bright"));
  ASSERT_TRUE(m_store.DbSetConfigValue(L"session_idle_minutes", L"61"));
  ASSERT_TRUE(m_store.DbWriteDefaultSettings());
  EXPECT_EQ(LoadSessionLightChoices(m_store), SessionLightChoices{});
}

}  // namespace
