#include "lighting/LightingModel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "../protocol/ProtocolFixture.h"
#include "device/DeviceTask.h"
#include "model/LightCapability.h"
#include "lighting/LightingHost.h"

namespace {

class RecordingHost final : public LightingHost {
 public:
  void QueueTask(const DeviceRequest& request) override {
    queued.push_back(TaskCode(request.task));
    requests.push_back(request);
  }
  bool IsLightWriteWaiting() const override { return lightWriteWaiting; }
  void ShowWaitDialog() override { ++waitDialogs; }
  std::vector<KeyColour> PictureColours() const override { return picture; }
  void SetPictureColours(const std::vector<KeyColour>& colours) override { picture = colours; }

  std::vector<int> queued;
  std::vector<DeviceRequest> requests;  // not yet taken by the protocol
  bool lightWriteWaiting = false;
  int waitDialogs = 0;
  std::vector<KeyColour> picture;
};

constexpr int kWriteLighting = 7;
constexpr int kWriteKeyLights = 8;

class LightingModelTest : public ProtocolTest {
 protected:
  void SetUp() override {
    ProtocolTest::SetUp();
    m_features.default_mode = 2;
    m_features.default_brightness = 4;
    m_features.default_speed = 3;
    m_features.light_modes = {{L"301", 1, 0x001},
                              {L"302", 2, 0x027},
                              {L"303", 3, LightCapability::PerKeyColours | 0x001},
                              {L"304", 4, LightCapability::Music},
                              {L"305", 5, LightCapability::Music | 0x001},
                              {L"306", 6, LightCapability::Screen}};
  }

  // What the worker does with the queued requests: the protocol takes
  // them, and the colour scheme goes to the keyboard.
  void Deliver() {
    for (const DeviceRequest& request : m_host.requests) {
      m_protocol.TakeRequest(request);
      if (request.task != DeviceTask::SelectColourScheme) continue;
      ProtocolInputs in = Inputs();
      in.lightMode = m_model.CurrentMode();
      m_protocol.SelectColourScheme(in, m_layout, request.colourScheme);
    }
    m_host.requests.clear();
  }

  DeviceFeatures m_features;
  RecordingHost m_host;
  LightingModel m_model{m_store, m_host};
};

TEST_F(LightingModelTest, NewStoreGetsOneRowPerModeWithDefaults) {
  EXPECT_TRUE(m_model.EnsureLightRows(m_features, 101));
  std::vector<LightSetting> rows;
  ASSERT_EQ(m_store.DbListLights(1, rows), 6);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].mode, m_features.light_modes[i].mode);
    EXPECT_EQ(rows[i].name, m_features.light_modes[i].name);
    EXPECT_EQ(rows[i].config_func, m_features.light_modes[i].attribute);
    EXPECT_EQ(rows[i].brightness, 4);
    EXPECT_EQ(rows[i].speed, 3);
    EXPECT_EQ(rows[i].colorful, 1);
    EXPECT_EQ(rows[i].colorindex, 0);
    EXPECT_EQ(rows[i].color_value, 255);
    EXPECT_EQ(rows[i].direction, 0);
    EXPECT_EQ(rows[i].status, rows[i].mode == 2 ? 1 : 0);
  }
  EXPECT_EQ(m_model.CurrentMode(), 2);
  EXPECT_EQ(m_model.CurrentCapabilities(), 0x027);
  EXPECT_TRUE(m_host.queued.empty()) << "making the default current sends nothing";

  // A second load keeps the rows and finds the current mode again.
  LightingModel again(m_store, m_host);
  EXPECT_FALSE(again.EnsureLightRows(m_features, 101));
  EXPECT_EQ(again.CurrentMode(), 2);
  EXPECT_EQ(m_store.DbCountLights(1), 6);
}

TEST_F(LightingModelTest, FeatureFamilyStartsWithDirectionTwo) {
  m_model.EnsureLightRows(m_features, 201);
  LightSetting light;
  ASSERT_TRUE(m_store.DbGetLight(1, 1, light));
  EXPECT_EQ(light.direction, 2);
}

TEST_F(LightingModelTest, ModeSelectionQueuesOrStreams) {
  m_model.EnsureLightRows(m_features, 101);
  struct Case {
    int mode;
    bool queues;
    bool streams;
  };
  const Case cases[] = {{1, true, false}, {3, true, false}, {4, false, true}, {6, false, true}, {2, true, false}};
  for (const auto& c : cases) {
    m_host.queued.clear();
    m_protocol.State().LightModeSent = true;
    m_protocol.State().StreamStartPending = false;
    m_model.SelectLightMode(c.mode);
    Deliver();
    EXPECT_EQ(m_store.DbGetCurrentLightMode(1), c.mode);
    EXPECT_EQ(m_host.queued == std::vector<int>{kWriteLighting}, c.queues) << "mode " << c.mode;
    EXPECT_EQ(m_protocol.State().StreamStartPending, c.streams) << "mode " << c.mode;
    EXPECT_EQ(m_protocol.State().LightModeSent, !c.queues) << "mode " << c.mode;
  }
}

// The mode goes with the parameters the page shows for it; a brightness
// change after it sends only the parameters.
TEST_F(LightingModelTest, ModeThenBrightnessSendsThe88With89ThenOne89) {
  m_model.EnsureLightRows(m_features, 101);
  ProtocolInputs in = Inputs();
  m_model.SelectLightMode(1);
  Deliver();
  in.lightMode = m_model.CurrentMode();
  LightSetting shown;
  ASSERT_TRUE(m_model.CurrentSetting(shown));
  m_protocol.WriteLighting(in, m_layout);
  ASSERT_TRUE(m_model.UpdateLightParameter(LightParameter::Brightness, 1));
  m_protocol.WriteLighting(in, m_layout);
  const auto reports = m_link.Transfers(Transfer::Report);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].bytes[1], 0x88);
  EXPECT_EQ(reports[0].bytes[3], 1);
  EXPECT_EQ(reports[1].bytes[1], 0x89);
  EXPECT_EQ(reports[1].bytes[7], shown.brightness);
  EXPECT_EQ(reports[2].bytes[1], 0x89);
  EXPECT_EQ(reports[2].bytes[7], 1);
}

TEST_F(LightingModelTest, SlidersQueueOnlyWhenNoLightWriteWaitsTheSwitchAndColoursAlways) {
  m_model.EnsureLightRows(m_features, 101);
  m_host.lightWriteWaiting = true;
  struct Case {
    LightParameter field;
    int value;
    bool queues;
  };
  const Case cases[] = {
      {LightParameter::Brightness, 2, false}, {LightParameter::Speed, 1, false},
      {LightParameter::Direction, 1, false},  {LightParameter::ColourIndex, 3, false},
      {LightParameter::Colourful, 0, true},   {LightParameter::ColourValue, 0x00FF00, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.field));
    m_host.queued.clear();
    EXPECT_TRUE(m_model.UpdateLightParameter(c.field, c.value));
    EXPECT_EQ(m_host.queued, c.queues ? std::vector<int>{kWriteLighting} : std::vector<int>{});
  }
  LightSetting light;
  ASSERT_TRUE(m_store.DbGetLight(1, 2, light));
  EXPECT_EQ(light.brightness, 2) << "the waiting task reads the last stored value";
  EXPECT_EQ(light.speed, 1);
  EXPECT_EQ(light.colorful, 0);
  EXPECT_EQ(light.color_value, 0x00FF00);
}

TEST_F(LightingModelTest, ARefusedStoreIsReportedAndQueuesNothing) {
  m_model.EnsureLightRows(m_features, 101);
  ASSERT_TRUE(m_model.SelectLightMode(3));
  // From here on the connection may read but not write, as with a
  // read-only file or a lock held past the busy timeout.
  ASSERT_EQ(m_store.Exec("PRAGMA query_only = 1"), 0);
  m_host.picture = {{4, 0x0000FF}};
  struct Case {
    const char* what;
    std::function<bool()> change;
  };
  const Case cases[] = {
      {"mode", [&] { return m_model.SelectLightMode(1); }},
      {"brightness", [&] { return m_model.UpdateLightParameter(LightParameter::Brightness, 1); }},
      {"colour", [&] { return m_model.UpdateLightParameter(LightParameter::ColourValue, 0x00FF00); }},
      {"key colours", [&] { return m_model.SaveKeyColours(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_host.queued.clear();
    EXPECT_FALSE(c.change());
    EXPECT_TRUE(m_host.queued.empty());
  }
  EXPECT_EQ(m_model.CurrentMode(), 3);
  EXPECT_EQ(m_store.DbGetCurrentLightMode(1), 3);
}

TEST_F(LightingModelTest, AStoreWithPartOfTheRowsIsCompletedInCatalogueOrder) {
  struct Case {
    std::vector<int> stored;  // modes a cut-short first use left
    int current;              // 0: none
    int expectedCurrent;
  };
  const Case cases[] = {
      {{1}, 0, 2},
      {{1, 2, 3, 4, 5}, 0, 2},
      {{4, 6}, 6, 6},
      {{1, 2, 3, 4, 5, 6}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    ASSERT_EQ(m_store.Exec("DELETE FROM t_light_data"), 0);
    for (const int mode : c.stored) AddLight(mode, 9, 9, 0, 0, 0x111111, 0x001);
    if (c.current != 0) {
      ASSERT_TRUE(m_store.DbSetCurrentLight(1, c.current));
    }
    LightingModel model(m_store, m_host);
    EXPECT_EQ(model.EnsureLightRows(m_features, 101), c.stored.size() < m_features.light_modes.size());
    std::vector<LightSetting> rows;
    ASSERT_EQ(m_store.DbListLights(1, rows), 6);
    std::set<int> modes;
    for (const auto& row : rows) {
      modes.insert(row.mode);
      const bool old = std::find(c.stored.begin(), c.stored.end(), row.mode) != c.stored.end();
      // Rows that were there keep their values; added ones get the defaults.
      EXPECT_EQ(row.brightness, old ? 9 : 4) << "mode " << row.mode;
    }
    EXPECT_EQ(modes.size(), 6u);
    EXPECT_EQ(model.CurrentMode(), c.expectedCurrent);
    EXPECT_EQ(m_store.DbGetCurrentLightMode(1), c.expectedCurrent);
  }
}

TEST_F(LightingModelTest, ColourChoiceEndsMulticolourAndPerKeyModesOnlyStoreIt) {
  m_model.EnsureLightRows(m_features, 101);
  EXPECT_TRUE(m_model.UpdateLightParameter(LightParameter::ColourValue, 0x00FF00));
  LightSetting light;
  ASSERT_TRUE(m_store.DbGetLight(1, 2, light));
  EXPECT_EQ(light.colorful, 0);
  EXPECT_EQ(light.color_value, 0x00FF00);
  EXPECT_EQ(m_host.queued.size(), 1u);

  m_model.SelectLightMode(3);
  m_host.queued.clear();
  EXPECT_TRUE(m_model.UpdateLightParameter(LightParameter::ColourValue, 0x123456));
  EXPECT_TRUE(m_host.queued.empty());
  ASSERT_TRUE(m_store.DbGetLight(1, 3, light));
  EXPECT_EQ(light.color_value, 0x123456);
}

TEST_F(LightingModelTest, MissingRowChangesNothing) {
  EXPECT_FALSE(m_model.UpdateLightParameter(LightParameter::Brightness, 3));
  EXPECT_TRUE(m_host.queued.empty());
}

TEST_F(LightingModelTest, SavedKeyColoursGoToTheShownSchemeAndAnUnpaintedSchemeStartsFromTheFirst) {
  m_model.EnsureLightRows(m_features, 101);
  m_host.picture = {{4, 0x0000FF}, {5, 0x00FF00}};
  EXPECT_FALSE(m_model.SaveKeyColours()) << "only in a mode with per-key colours";
  m_model.SelectLightMode(3);
  m_host.queued.clear();
  ASSERT_TRUE(m_model.SaveKeyColours());
  ASSERT_TRUE(m_model.SaveKeyColours());
  EXPECT_EQ(m_host.queued, (std::vector<int>{kWriteKeyLights, kWriteKeyLights}));
  std::vector<KeyLight> rows;
  EXPECT_EQ(m_store.DbListKeyLights(128, rows), 2) << "saving twice replaces, never duplicates";

  m_host.picture = {{4, 0xFFFFFF}, {5, 0xFFFFFF}, {6, 0xFFFFFF}};
  m_model.ShowColourScheme(0);
  Deliver();
  EXPECT_EQ(m_host.picture[0].rgb, 0x0000FFu);
  EXPECT_EQ(m_host.picture[2].rgb, 0u);
  // Scheme 1 has no colours of its own yet: it starts from scheme 0's.
  m_model.ShowColourScheme(1);
  Deliver();
  EXPECT_EQ(m_model.ShownScheme(), 1);
  EXPECT_EQ(m_host.picture[0].rgb, 0x0000FFu);
  EXPECT_EQ(m_host.picture[1].rgb, 0x00FF00u);
  EXPECT_EQ(m_host.picture[2].rgb, 0u);
  const auto features = m_link.Transfers(Transfer::Feature);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[1].bytes[3], 2) << "mode 3 minus 1";
  EXPECT_EQ(features[1].bytes[7], 1) << "the scheme number";
  // What is painted there is scheme 1's alone.
  m_host.picture[2].rgb = 0xFF0000;
  ASSERT_TRUE(m_model.SaveKeyColours());
  std::vector<KeyLight> first, second;
  EXPECT_EQ(m_store.DbListKeyLights(128, first), 2);
  for (const KeyLight& row : first) EXPECT_NE(row.key_code, 6) << "scheme 0 got scheme 1's key";
  EXPECT_EQ(m_store.DbListKeyLights(129, second), 3);
  // Scheme 2 starts from scheme 0's colours too, and scheme 1 keeps its own.
  m_model.ShowColourScheme(2);
  Deliver();
  EXPECT_EQ(m_host.picture[2].rgb, 0u);
  m_model.ShowColourScheme(1);
  Deliver();
  EXPECT_EQ(m_host.picture[2].rgb, 0xFF0000u);
  m_model.ShowColourScheme(0);
  Deliver();
  EXPECT_EQ(m_host.picture[2].rgb, 0u);
  EXPECT_EQ(m_host.picture[0].rgb, 0x0000FFu);
}

// A scheme is a choice only a mode with per-key colours offers: in any
// other mode the choice sends and shows nothing.
TEST_F(LightingModelTest, AColourSchemeIsChosenOnlyInAModeWithPerKeyColours) {
  m_model.EnsureLightRows(m_features, 101);
  m_host.queued.clear();
  EXPECT_FALSE(m_model.ChooseColourScheme(2));
  EXPECT_TRUE(m_host.queued.empty());
  EXPECT_EQ(m_model.ShownScheme(), 0);
  m_model.SelectLightMode(3);
  m_host.queued.clear();
  EXPECT_TRUE(m_model.ChooseColourScheme(2));
  EXPECT_EQ(m_host.queued.size(), 1u);
  EXPECT_EQ(m_model.ShownScheme(), 2);
}

TEST(LightingModes, MusicOnlyModesNeedTheCable) {
  const std::vector<LightModeEntry> catalogue = {
      {L"1", 1, 0x001}, {L"2", 2, LightCapability::Music}, {L"3", 3, LightCapability::Music | 0x001}};
  EXPECT_EQ(LightingModel::OfferedModes(catalogue, 0).size(), 3u);
  const auto wireless = LightingModel::OfferedModes(catalogue, 1);
  ASSERT_EQ(wireless.size(), 2u);
  EXPECT_EQ(wireless[1].mode, 3);
}

TEST_F(LightingModelTest, HostDrivenPaintingRules) {
  m_model.EnsureLightRows(m_features, 101);
  m_model.SelectLightMode(5);
  EXPECT_TRUE(m_model.MusicLightActive());
  EXPECT_TRUE(m_model.PaintsHostDriven(101, true, true));
  EXPECT_FALSE(m_model.PaintsHostDriven(201, true, true));
  EXPECT_FALSE(m_model.PaintsHostDriven(101, false, true));
  EXPECT_FALSE(m_model.PaintsHostDriven(101, true, false));
  m_model.SelectLightMode(1);
  EXPECT_FALSE(m_model.PaintsHostDriven(101, true, true));
}

}  // namespace
