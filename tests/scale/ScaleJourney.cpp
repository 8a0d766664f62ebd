// The program follows the desktop's scale: started under GDK_SCALE,
// QT_SCALE_FACTOR or an Xft.dpi resource, its window has that many times
// the pixels, clicks at the scaled places reach the controls under them,
// a drop-down opens under its box, and text is drawn at the screen's
// resolution rather than enlarged.
#include <cmath>
#include <map>
#include <string>

#include "AcceptanceTest.h"
#include "ScreenProbe.h"
#include "XResources.h"

using namespace screen_map;

namespace {

struct ScaleCase {
  const char* name;
  const char* variable;  // environment variable, or null
  const char* value;
  int xftDpi;            // 0: no resource
  double scale;
};

const ScaleCase kCases[] = {
    {"XftDpi96", nullptr, nullptr, 96, 1.0},
    {"QtScaleFactor", "QT_SCALE_FACTOR", "1.5", 0, 1.5},
    {"XftDpi144", nullptr, nullptr, 144, 1.5},
    {"GdkScale", "GDK_SCALE", "2", 0, 2.0},
    {"XftDpi192", nullptr, nullptr, 192, 2.0},
    // The environment wins over the resource.
    {"GdkScaleOverDpi", "GDK_SCALE", "2", 144, 2.0},
};

// The settings page: the language label and its drop-down box.
constexpr ClientBox kLanguageLabel{105, 122, 200, 148};
constexpr ClientBox kLanguageBox{100, 150, 300, 188};

// Of the text's pixels (those clearly above the background), the share that
// is only partly covered.  The edge of a glyph is about a pixel wide at any
// resolution, so at twice the pixels the share is about half; a picture
// drawn at one resolution and enlarged keeps it, or widens it.
double PartlyCoveredShare(const ScreenProbe& screen, int left, int top, int right, int bottom) {
  // The background is the brightness most pixels have; the box may touch
  // darker or lighter things at its edges.
  std::map<int, int> counts;
  int high = 0;
  screen.Count(left, top, right, bottom, [&](uint32_t c) {
    ++counts[Brightness(c)];
    high = std::max(high, Brightness(c));
    return false;
  });
  int back = 0, most = 0;
  for (const auto& [brightness, count] : counts) {
    if (count > most) most = count, back = brightness;
  }
  if (high - back < 80) return -1;
  const int inkFrom = back + (high - back) / 5;
  const int fullFrom = back + (high - back) * 4 / 5;
  const int ink = screen.Count(left, top, right, bottom, [&](uint32_t c) { return Brightness(c) >= inkFrom; });
  const int partly = screen.Count(left, top, right, bottom, [&](uint32_t c) {
    return Brightness(c) >= inkFrom && Brightness(c) < fullFrom;
  });
  return ink > 0 ? static_cast<double>(partly) / ink : -1;
}

// The shares at scale 1, measured by the first case: of the settings
// page's label (text drawn by the program) and of the Esc key's legend
// (part of the keyboard picture).
double& ShareAtScaleOne(int what) {
  static double shares[2] = {-1, -1};
  return shares[what];
}
constexpr int kLabelText = 0;
constexpr int kPictureText = 1;

// The Esc key's legend on the keyboard picture of the key page.
constexpr ClientBox kEscLegend{388, 111, 420, 132};

}  // namespace

class ScaleJourney : public AcceptanceTest, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    const ScaleCase& c = GetParam();
    m_scale = c.scale;
    if (c.variable) m_extraEnvironment[c.variable] = c.value;
    SetXResources(c.xftDpi ? "Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(c.xftDpi) + "\n" : "");
  }
  void TearDown() override {
    AcceptanceTest::TearDown();
    SetXResources("");
  }

  // The share of partly covered pixels of the text in the box (waited for:
  // the page may still be coming): at scale 1 it is kept as the measure;
  // above it must stay below that times `limit`.
  void ExpectSharp(const ClientBox& box, int what, double limit) {
    const double scale = GetParam().scale;
    double share = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
          share = m_screen.Capture() ? PartlyCoveredShare(m_screen, m_window.x + ToScreen(box.left),
                                                          m_window.y + ToScreen(box.top),
                                                          m_window.x + ToScreen(box.right),
                                                          m_window.y + ToScreen(box.bottom))
                                     : -1;
          return share > 0;
        },
        kWaitMs))
        << "no text in the box";
    if (scale == 1.0) {
      ShareAtScaleOne(what) = share;
    } else if (ShareAtScaleOne(what) > 0) {
      EXPECT_LT(share, ShareAtScaleOne(what) * limit)
          << "edges as wide as at scale 1 (" << ShareAtScaleOne(what) << "): an enlarged picture";
    }
  }
};

TEST_P(ScaleJourney, WindowSizeClicksDropDownTextAndPicturesFollowTheScale) {
  const ScaleCase& c = GetParam();
  // The window is found only at its scaled size (MainWindows).
  ASSERT_TRUE(StartProgram()) << "no main window of " << std::lround(kWindowWidth * c.scale) << "x"
                              << std::lround(kWindowHeight * c.scale) << " with the current profile shown";
  EXPECT_EQ(m_window.width, std::lround(1280 * c.scale));
  EXPECT_EQ(m_window.height, std::lround(720 * c.scale));

  // The keyboard picture at the screen's resolution: the skin's double-size
  // picture, whose legends keep edges no wider than at scale 1 (the
  // picture enlarged widens them by about two fifths).
  ExpectSharp(kEscLegend, kPictureText, 1.1);

  // A key of the picture and an entry of the function list, clicked where
  // they show: the keyboard gets the new function.
  // The window takes the two clicks in order: the key is chosen before
  // the function list sees its click.
  Click(kKeyA);
  Click(kFunctionF7);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& state) {
    return state.contains("key_map") && state["key_map"].contains("56") &&
           state["key_map"]["56"] == nlohmann::json::array({0x40, 0x20});
  })) << State().dump();

  // The sidebar: the settings page comes, with its language label.
  Click(kSettingsTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright(kLanguageLabel) > 20; }, kWaitMs));

  // Text at the screen's resolution: its edges stay about a pixel wide, so
  // their share falls about as the scale rises.
  ExpectSharp(kLanguageLabel, kLabelText, 1.0 / c.scale + 0.2);

  // The language drop-down opens just under its box, as wide as the box
  // less its frame, in the screen's pixels.
  Click({(kLanguageBox.left + kLanguageBox.right) / 2, (kLanguageBox.top + kLanguageBox.bottom) / 2});
  std::vector<ShownWindow> popups;
  ASSERT_TRUE(WaitUntil([&] { return !(popups = ShownWindows("ComboWnd")).empty(); }, kWaitMs));
  const ShownWindow& popup = popups.front();
  const int tolerance = 2;
  EXPECT_NEAR(popup.x, m_window.x + std::lround((kLanguageBox.left + 4) * c.scale), tolerance);
  EXPECT_NEAR(popup.y, m_window.y + std::lround((kLanguageBox.bottom + 2) * c.scale), tolerance);
  EXPECT_NEAR(popup.width, std::lround((kLanguageBox.right - kLanguageBox.left - 10) * c.scale), tolerance);
  Type(0x1B);  // Escape closes it
  EXPECT_TRUE(WaitUntil([] { return ShownWindows("ComboWnd").empty(); }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Sources, ScaleJourney, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// The user picks a scale in the settings page: it is stored, the page says
// when it applies, and the next start uses it even where the environment
// asks for another.
class ScaleChoiceJourney : public AcceptanceTest {
 protected:
  std::string StoredSettings() const {
    return ReadTextFile(Path("home/.config/Kestrel/settings.conf")).value_or("");
  }
};

TEST_F(ScaleChoiceJourney, ChosenScaleIsStoredAndWinsOverTheEnvironmentAtTheNextStart) {
  ASSERT_TRUE(StartProgram());
  Click(kSettingsTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright(kLanguageLabel) > 20; }, kWaitMs));
  // The scale box under "Scale"; its drop-down lists Automatic, 100 %,
  // 125 %, 150 % and 200 % in rows of 30 pixels.
  constexpr ClientBox kScaleBox{100, 260, 300, 298};
  Click({200, (kScaleBox.top + kScaleBox.bottom) / 2});
  // The list is painted before it is mapped: once shown it takes the click.
  ASSERT_TRUE(WaitUntil([] { return !ShownWindows("ComboWnd").empty(); }, kWaitMs));
  Click({200, kScaleBox.bottom + 2 + 6 + 30 * 3 + 15});
  ASSERT_TRUE(WaitUntil([&] { return StoredSettings().find("scale=150") != std::string::npos; }, kWaitMs))
      << StoredSettings();

  m_program.Stop();
  m_extraEnvironment["GDK_SCALE"] = "2";
  m_scale = 1.5;
  ASSERT_TRUE(StartProgram()) << "no main window of 1920x1080";
  EXPECT_EQ(m_window.width, 1920);
  EXPECT_EQ(m_window.height, 1080);
}
