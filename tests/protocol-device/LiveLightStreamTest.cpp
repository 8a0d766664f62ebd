// The worker's live-light step against the virtual keyboard: the music or
// screen colours of the light grid's keys arrive as streamed frames, the
// stream-start report once before the first of them, and nothing goes out
// over a wireless link or from a screen that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "tests/common/TempFolder.h"
#include "VirtualKeyboardControl.h"
#include "device/DeviceLink.h"
#include "device/DeviceLinkTransport.h"
#include "device/ProtocolPacer.h"
#include "device/ReportProtocol.h"
#include "model/LightCapability.h"
#include "lighting/LiveLightStep.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "model/Configuration.h"
#include "model/DeviceDescription.h"
#include "model/KeyboardLayout.h"
#include "platform/AudioLoopback.h"
#include "store/SettingsStore.h"
#include "store/StoreProtocolSource.h"

namespace {

using nlohmann::json;

// A screen of 480 x 270 pixels in 18 x 6 plain blocks (26 or 27 pixels
// wide, 45 high), in colours that depend on the block.
class BlockScreen : public platform::ScreenCapture {
 public:
  explicit BlockScreen(bool xwaylandBlack = false) : m_black(xwaylandBlack) {
    for (int y = 0; y < 270; ++y) {
      for (int x = 0; x < 480; ++x) {
        int column = 0;
        while ((column + 1) * 480 / 18 <= x) ++column;
        m_pixels[static_cast<std::size_t>(y * 480 + x)] = m_black ? 0 : Block(column, y / 45);
      }
    }
  }
  static std::uint32_t Block(int column, int row) {  // 0xRRGGBB
    return static_cast<std::uint32_t>((column * 13 + 5) << 16 | (row * 40 + 3) << 8 | (200 - column * 7));
  }
  bool Capture(platform::ScreenPixels& pixels) override {
    pixels = {m_pixels.data(), 480, 270, 480};
    return true;
  }
  bool IsXWayland() const override { return m_black; }

 private:
  bool m_black;
  std::vector<std::uint32_t> m_pixels = std::vector<std::uint32_t>(480 * 270);
};

class LiveLightStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    m_control.Set("keyboard=live\nmodes=0\npids=4B01");
    m_control.ClearTrace();
    const std::wstring folder = std::filesystem::path(KESTREL_RUNTIME_DIR).wstring();
    DeviceFeatures features;
    LoadDeviceDescription(folder, 101, ReadConfiguration(folder).keyboards, features, m_layout);
    ASSERT_GT(m_layout.GridRows(), 0);
    m_link.AddDeviceEntry(0x1209, 0x4B01, L"", 101, 0, L"");
    m_link.OpenAll();
    m_link.SetEnabled(true);
    m_link.SetSelectedDeviceType(101);
    ASSERT_TRUE(m_temp.IsValid());
    m_temp.MakeFolder("db");
    ASSERT_TRUE(m_store.Open(m_temp.WideFolder(), L"Live"));
    m_screen.Start(m_layout.GridColumns(), m_layout.GridRows());
  }
  void TearDown() override {
    m_store.Close();
    m_link.CloseAll();
  }

  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  ProtocolInputs Wired() const { return ProtocolInputs{}; }
  int StreamStarts() const {
    int count = 0;
    for (const auto& line : m_control.Trace("output")) {
      if (line.bytes.size() > 3 && line.bytes[1] == 0xF0 && line.bytes[2] == 0xF4 && line.bytes[3] == 0x01) ++count;
    }
    return count;
  }
  // Every grid key whose slot lies in the 450 streamed bytes shows `colour`
  // (Windows RGB) in the keyboard's last frame.
  void ExpectFrame(const std::vector<KeyColour>& colours) {
    const json frame = State()["last_frame"];
    int checked = 0;
    for (const auto& key : colours) {
      const int slot = m_layout.LightSlot(key.code);
      if (!m_layout.HasLightSlot(key.code) || 4 * slot + 3 >= 450) continue;
      const json expected = {key.rgb & 0xFF, (key.rgb >> 8) & 0xFF, (key.rgb >> 16) & 0xFF, 0x80};
      EXPECT_EQ(frame[std::to_string(slot)], expected) << "key " << key.code << " slot " << slot;
      ++checked;
    }
    EXPECT_GT(checked, 40);
  }

  VirtualKeyboardControl m_control;
  DeviceLink m_link;
  DeviceLinkTransport m_transport{m_link};
  SleepingPacer m_pacer;
  // Before the store, so that it goes after it.
  TempFolder m_temp{"kestrel-live"};
  SettingsStore m_store;
  KeyboardLayout m_layout;
  StoreProtocolSource m_source{m_store};
  ReportProtocol m_protocol{m_source, m_transport, m_pacer};
  Visualizer m_visualizer{nullptr};
  ScreenLight m_screen{[] { return nullptr; }};
  LiveLightStep m_step{m_visualizer, m_screen};
};

TEST_F(LiveLightStreamTest, MusicFramesFollowTheStreamStartOnce) {
  // The rainbow gives every grid column its own colour.
  m_visualizer.ChangeSettings([](VisualizerSettings& s) {
    s.foregroundStyle = 15;
    s.backgroundStyle = 15;
  });
  m_visualizer.RenderFrame();
  m_protocol.State().StreamStartPending = true;
  const auto first = m_step.Run(LightCapability::Music, m_layout, m_protocol, Wired());
  ASSERT_FALSE(first.empty());
  ExpectFrame(first);
  m_visualizer.RenderFrame();  // the hue has moved on
  const auto second = m_step.Run(LightCapability::Music, m_layout, m_protocol, Wired());
  ASSERT_EQ(second.size(), first.size());
  EXPECT_NE(second[0].rgb, first[0].rgb);
  ExpectFrame(second);
  const json state = State();
  EXPECT_TRUE(state["streaming"]);
  EXPECT_EQ(state["frames_streamed"], 2);
  EXPECT_EQ(StreamStarts(), 1);
  EXPECT_EQ(m_control.Trace("stream").size(), 16u);
}

TEST_F(LiveLightStreamTest, MusicKeysReadTheirGridPositionsOfThePicture) {
  m_visualizer.ChangeSettings([](VisualizerSettings& s) { s.foregroundStyle = s.backgroundStyle = 15; });
  m_visualizer.RenderFrame();
  LightPicture picture;
  ASSERT_TRUE(m_visualizer.ReadPicture([&](const LightPicture& p) { picture = p; }));
  const auto colours = LiveLightStep::MusicColours(picture, m_layout);
  const int columnStep = 255 / m_layout.GridColumns(), rowStep = 62 / m_layout.GridRows();
  std::size_t i = 0;
  for (int row = 0; row < m_layout.GridRows(); ++row) {
    for (int column = 0; column < m_layout.GridColumns(); ++column) {
      if (m_layout.GridCell(row, column) == KeyboardLayout::kEmptyCell) continue;
      ASSERT_LT(i, colours.size());
      EXPECT_EQ(colours[i].code, static_cast<std::uint32_t>(m_layout.GridCell(row, column)));
      EXPECT_EQ(colours[i].rgb, picture.At(column * columnStep, row * rowStep + 2 + rowStep / 2));
      ++i;
    }
  }
  EXPECT_EQ(i, colours.size());
}

// The step has the visualizer paint only the cells its keys read: the keys
// get the colours a whole picture gives them, frame after frame, while
// the cells nobody reads stay unpainted.
TEST_F(LiveLightStreamTest, MusicKeysGetTheWholePicturesColoursFromTheirCellsAlone) {
  // A wheel behind the bars gives every cell its own colour, so a key that
  // read a cell left unpainted or another cell would show it.
  const auto wheel = [](VisualizerSettings& s) {
    s.foregroundStyle = 16;
    s.backgroundStyle = 17;
  };
  Visualizer whole{nullptr};
  whole.ChangeSettings(wheel);
  m_visualizer.ChangeSettings(wheel);
  m_visualizer.SetEnabled(true);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    whole.RenderFrame();
    LightPicture full;
    ASSERT_TRUE(whole.ReadPicture([&](const LightPicture& p) { full = p; }));
    const auto colours = m_step.Run(LightCapability::Music, m_layout, m_protocol, Wired());
    const auto expected = LiveLightStep::MusicColours(full, m_layout);
    ASSERT_EQ(colours.size(), expected.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
      EXPECT_EQ(colours[i].code, expected[i].code);
      EXPECT_EQ(colours[i].rgb, expected[i].rgb) << "key " << colours[i].code;
    }
    int unpainted = 0;
    ASSERT_TRUE(m_visualizer.ReadPicture([&](const LightPicture& p) {
      for (std::size_t cell = 0; cell < p.cells.size(); ++cell) unpainted += p.cells[cell] == 0 && full.cells[cell] != 0;
    }));
    EXPECT_GT(unpainted, kPictureColumns * kPictureRows / 2);
  }
}

TEST_F(LiveLightStreamTest, ScreenColoursReachTheKeyboard) {
  BlockScreen screen;
  ASSERT_TRUE(m_screen.CaptureWith(screen));
  m_protocol.State().StreamStartPending = true;
  const auto colours = m_step.Run(LightCapability::Screen, m_layout, m_protocol, Wired());
  ASSERT_FALSE(colours.empty());
  for (const auto& key : colours) {
    bool found = false;
    for (int row = 0; row < m_layout.GridRows() && !found; ++row) {
      for (int column = 0; column < m_layout.GridColumns() && !found; ++column) {
        if (m_layout.GridCell(row, column) != static_cast<int>(key.code)) continue;
        found = true;
        const std::uint32_t rgb = BlockScreen::Block(std::min(column, 17), std::min(row, 5));
        EXPECT_EQ(key.rgb, ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)) << column << "," << row;
      }
    }
    EXPECT_TRUE(found) << key.code;
  }
  ExpectFrame(colours);
  EXPECT_EQ(StreamStarts(), 1);
}

TEST_F(LiveLightStreamTest, NothingIsStreamedWirelessOrFromAnUnreadableScreen) {
  m_visualizer.RenderFrame();
  ProtocolInputs wireless;
  wireless.connectionMode = 1;
  m_protocol.State().StreamStartPending = true;
  EXPECT_FALSE(m_step.Run(LightCapability::Music, m_layout, m_protocol, wireless).empty());
  BlockScreen black(true);
  EXPECT_FALSE(m_screen.CaptureWith(black));
  EXPECT_TRUE(m_step.Run(LightCapability::Screen, m_layout, m_protocol, Wired()).empty());
  // A mode that is not host-driven paints nothing.
  EXPECT_TRUE(m_step.Run(LightCapability::Brightness, m_layout, m_protocol, Wired()).empty());
  EXPECT_EQ(StreamStarts(), 0);
  EXPECT_TRUE(m_control.Trace("stream").empty());
}

}  // namespace
