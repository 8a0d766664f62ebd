// The music light's stored row: created once with the keyboard's default
// style, read back into the Visualizer, and changed one column at a time.
#include "lighting/MusicLightSettings.h"

#include <gtest/gtest.h>

#include "../protocol/ProtocolFixture.h"
#include "lighting/Visualizer.h"
#include "store/SettingsStore.h"

namespace {

class MusicLightSettingsTest : public ProtocolTest {
 protected:
  Visualizer m_visualizer{nullptr};
  MusicLightSettings m_settings{m_store, m_visualizer};
};

TEST_F(MusicLightSettingsTest, FirstLoadCreatesTheLayerForTheKeyboard) {
  for (bool rgb : {true, false}) {
    m_store.Close();
    std::filesystem::remove_all(m_folder / "db");
    std::filesystem::create_directories(m_folder / "db");
    ASSERT_TRUE(m_store.Open(m_folder.wstring() + L"/", rgb ? L"Rgb" : L"Plain"));
    m_visualizer.SetEnabled(true);
    MusicLayer shown;
    ASSERT_TRUE(m_settings.Load(L"Music 1", rgb, shown));
    EXPECT_EQ(shown.name, L"Music 1");
    EXPECT_EQ(shown.foremode, rgb ? 17 : 1);
    EXPECT_EQ(shown.fore_amplitude, 300);
    EXPECT_EQ(shown.backmode, 0);
    EXPECT_EQ(shown.backb_right, 100);
    EXPECT_EQ(m_store.DbGetSelectedMusicLayer(), 1);
    const VisualizerSettings s = m_visualizer.Settings();
    EXPECT_EQ(s.gain, 300);
    EXPECT_EQ(s.foregroundStyle, rgb ? 17 : 1);
    EXPECT_EQ(s.backgroundStyle, 0);
    EXPECT_EQ(s.backgroundBrightness, 100);
    EXPECT_FALSE(m_visualizer.Enabled()) << "loading leaves rendering to the caller";
    // A second load keeps the one row.
    ASSERT_TRUE(m_settings.Load(L"Other", !rgb, shown));
    EXPECT_EQ(m_store.DbCountMusicLayers(), 1);
    EXPECT_EQ(shown.foremode, rgb ? 17 : 1);
  }
}

TEST_F(MusicLightSettingsTest, ChangesReachTheVisualizerAndTheRow) {
  MusicLayer shown;
  ASSERT_TRUE(m_settings.Load(L"Music 1", true, shown));
  struct Case {
    MusicSetting setting;
    int value;
  };
  for (const Case c : {Case{MusicSetting::ForegroundStyle, 13}, Case{MusicSetting::GainSlider, 40},
                       Case{MusicSetting::BackgroundStyle, 9}, Case{MusicSetting::BackgroundBrightness, 35}}) {
    ASSERT_TRUE(m_settings.Change(c.setting, c.value));
  }
  const VisualizerSettings s = m_visualizer.Settings();
  EXPECT_EQ(s.foregroundStyle, 13);
  EXPECT_EQ(s.gain, 200);
  EXPECT_EQ(s.backgroundStyle, 9);
  EXPECT_EQ(s.backgroundBrightness, 35);
  MusicLayer stored;
  ASSERT_TRUE(m_store.DbGetMusicLayer(1, stored));
  EXPECT_EQ(stored.foremode, 13);
  EXPECT_EQ(stored.fore_amplitude, 200);
  EXPECT_EQ(stored.backmode, 9);
  EXPECT_EQ(stored.backb_right, 35);
  // What a later load shows.
  Visualizer fresh(nullptr);
  MusicLightSettings again(m_store, fresh);
  ASSERT_TRUE(again.Load(L"Music 1", true, shown));
  EXPECT_EQ(fresh.Settings().gain, 200);
  EXPECT_EQ(shown.fore_amplitude / MusicLightSettings::kGainPerSliderStep, 40);
}

}  // namespace
