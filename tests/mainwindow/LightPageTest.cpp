// The light page in the main window, driven by clicks through XTest: the
// mode list makes a mode current and shows what it offers, and per-key
// painting on the keyboard picture reaches the keyboard's colour table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include "LightModeRows.h"
#include "MainWindowFixture.h"
#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "model/LightRows.h"
#include "tests/common/FakeScreenCastPortal.h"
#include "tests/common/PipeWireTestSource.h"
#include "tests/common/WaylandDesktop.h"
#include "app/AppMessages.h"
#include "app/ControlAccess.h"
#include "app/pages/LightPage.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/CirclePalette.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MSlider.h"
#include "store/SettingsStore.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "toolkit/controls/CComboBoxList.h"
#include "toolkit/controls/CComboBoxWnd.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

using nlohmann::json;

constexpr int kLightTab = 3;
constexpr int kCustomMode = 14;  // per-key colours
constexpr int kMusicMode = 15;
constexpr int kScreenMode = 17;
constexpr DWORD kEsc = 0x29;
constexpr DWORD kF1 = 0x3A;

class LightPageTest : public MainWindowTest {
 protected:
  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  LightPage& OpenPage(KeyboardDlg& dialog) {
    dialog.SelectTabIndex(kLightTab);
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kLightTab; }));
    PumpUntilIdle();
    return dialog.Light();
  }
  void ClickAt(KeyboardDlg& dialog, CPoint client) {
    const CPoint point = dialog.ClientToScreen(client);
    EXPECT_TRUE(ClickScreenAt(point.x, point.y)) << "the click never reached the window";
  }
  // Clicks the row of the list that holds `mode`.
  void ClickMode(KeyboardDlg& dialog, LightPage& page, int mode) {
    const std::optional<CPoint> row = ModeRowCentre(page, mode);
    ASSERT_TRUE(row) << "mode " << mode << " not listed";
    ClickAt(dialog, *row);
  }
  void ClickControl(KeyboardDlg& dialog, MControl* control, int dx = 0) {
    ASSERT_NE(control, nullptr);
    const CRect r = control->GetRect();
    ClickAt(dialog, CPoint((r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2));
  }
  void Type(int key) { EXPECT_TRUE(TypeKey(key)) << "key " << key << " never reached the window"; }
  // Opens `combo`'s list and clicks its row `row`.
  void ChooseInCombo(MComboBox* combo, int row) {
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(ui::IsShown(combo));
    const CRect box = combo->GetRect();
    ClickAt(*m_dialog, CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopup() && combo->GetPopup()->IsWindowVisible(); }));
    CComboBoxWnd* popup = combo->GetPopup();
    const CRect r = popup->GetList()->GetRowRect(row);
    const CPoint point = popup->ClientToScreen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_TRUE(ClickScreenAt(point.x, point.y)) << "the click never reached the list";
    EXPECT_TRUE(PumpUntil([&] { return !combo->GetPopup() || !combo->GetPopup()->IsWindowVisible(); }));
  }
  // Whether the window shows a key's outline in about `rgb` (0xRRGGBB):
  // some pixel on the ring around the key's rectangle has that colour.
  bool OutlineShows(const CRect& key, std::uint32_t rgb) {
    const Canvas& image = m_dialog->GetPaintManager().GetPaintImage();
    const auto near = [](std::uint32_t a, std::uint32_t b) {
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) return false;
      }
      return true;
    };
    const int y = (key.top + key.bottom) / 2;
    for (int x = key.left - 2; x <= key.left + 2; ++x) {
      if (near(image.GetPixel(x, y) & 0xFFFFFF, rgb)) return true;
    }
    return false;
  }
  static CRect KeyRect(KeyboardCtrl* keyboard, DWORD code) {
    for (const KEY_INFO* key : keyboard->GetKeyItems()) {
      if (key->keyCode == code) return keyboard->KeyWindowRect(*key);
    }
    return CRect();
  }
  static CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  // The stored colours of a per-key set, by key code.
  static std::map<DWORD, int> StoredColours(int lightId) {
    std::vector<KeyLight> rows;
    SettingsStore::Instance().DbListKeyLights(lightId, rows);
    std::map<DWORD, int> colours;
    for (const KeyLight& row : rows) {
      if (row.key_rgb != 0) colours[static_cast<DWORD>(row.key_code)] = row.key_rgb;
    }
    return colours;
  }
  static LightSetting Row(int mode) {
    LightSetting row;
    SettingsStore::Instance().DbGetLight(1, mode, row);
    return row;
  }
  static int CurrentModeInStore() {
    std::vector<LightSetting> rows;
    SettingsStore::Instance().DbListLights(1, rows);
    for (const auto& row : rows) {
      if (row.status == 1) return row.mode;
    }
    return 0;
  }
  std::optional<ScopedEnv> m_display;
};

TEST_F(LightPageTest, ListHoldsTheCatalogueAndAClickMakesAModeCurrent) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ASSERT_NE(page.ModeList(), nullptr);
  EXPECT_EQ(page.ModeList()->GetItemCount(), 18);
  EXPECT_EQ(page.ShownMode(), 3) << "the default mode of the description";
  EXPECT_EQ(page.ModeList()->GetItemText(0), Text(801));
  ClickMode(dialog, page, kMusicMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kMusicMode; }));
  EXPECT_EQ(CurrentModeInStore(), kMusicMode);
  EXPECT_TRUE(page.View().music);
  EXPECT_TRUE(ui::IsShown(page.ForegroundStyles()));
  EXPECT_EQ(page.Keyboard()->GetKeyboardCtrlMode(), static_cast<int>(LightPictureMode::Live));
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    PumpUntilIdle();
    dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-music.png");
  }
  // Back to a plain mode: the music settings go away.
  ClickMode(dialog, page, 1);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == 1; }));
  EXPECT_FALSE(ui::IsShown(page.ForegroundStyles()));
  EXPECT_EQ(page.Keyboard()->GetKeyboardCtrlMode(), static_cast<int>(LightPictureMode::Normal));
}

// Every family of modes, in both languages: the shown parameter controls
// keep apart, and the mode's colour button always stands beside a text that
// names it (the multicolour switch, or in per-key mode the editor's heading)
// instead of alone under the scheme list.
TEST_F(LightPageTest, ShownControlsKeepApartAndTheModeColourHasItsName) {
  struct Family {
    int mode;
    const char* name;
  };
  const Family families[] = {{1, "static"},   {2, "breathing"}, {3, "wave"},   {kCustomMode, "perkey"},
                             {kMusicMode, "music"}, {16, "rhythm"}, {kScreenMode, "screen"}};
  for (const int language : {1033, 1055}) {
    LanguageId = language;
    KeyboardDlg& dialog = Start();
    LightPage& page = OpenPage(dialog);
    for (const Family& family : families) {
      SCOPED_TRACE(std::string(family.name) + " in " + std::to_string(language));
      ClickMode(dialog, page, family.mode);
      ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == family.mode && dialog.CurrentWaitDialog() == nullptr; }));
      PumpUntilIdle();
      std::vector<std::pair<unsigned, CRect>> shown;
      for (unsigned id = LightPage::kBrightnessLabel; id <= LightPage::kLastMusicColour; ++id) {
        MControl* control = page.Control(id);
        if (control && ui::IsShown(control)) shown.emplace_back(id, control->GetRect());
      }
      if (ui::IsShown(page.ScreenNotice())) shown.emplace_back(0, page.ScreenNotice()->GetRect());
      for (std::size_t a = 0; a < shown.size(); ++a) {
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
          CRect both;
          EXPECT_FALSE(both.IntersectRect(shown[a].second, shown[b].second))
              << "controls " << shown[a].first << " and " << shown[b].first << " overlap";
        }
      }
      // The parameter column under the picture (left of the colour editor)
      // has no empty row between the rows a mode shows.
      std::vector<int> tops;
      for (const auto& [id, rect] : shown) {
        if (id != 0 && rect.right <= 680 && rect.top >= 450) tops.push_back(rect.top);
      }
      std::sort(tops.begin(), tops.end());
      for (std::size_t i = 1; i < tops.size(); ++i) {
        EXPECT_LT(tops[i] - tops[i - 1], 60) << "an empty row above the controls at y " << tops[i];
      }
      if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
        dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-" + family.name + "-" +
                                                         std::to_string(language) + ".png");
      }
      MControl* button = page.Control(LightPage::kModeColour);
      if (!ui::IsShown(button)) continue;
      const CRect r = button->GetRect();
      bool named = false;
      for (const unsigned id : {LightPage::kMulticolour, LightPage::kEditorLabel}) {
        MControl* text = page.Control(id);
        if (!ui::IsShown(text)) continue;
        const CRect t = text->GetRect();
        const bool sameRow = t.top < r.bottom && r.top < t.bottom;
        named |= sameRow && t.left >= r.right && t.left - r.right <= 16;
      }
      EXPECT_TRUE(named) << "the mode's colour button at " << r.left << "," << r.top << " has no text beside it";
    }
    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
  }
}

TEST_F(LightPageTest, PerKeyPaintingReachesTheKeyboardsColourTable) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kCustomMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kCustomMode && dialog.CurrentWaitDialog() == nullptr; }));
  KeyboardCtrl* keyboard = page.Keyboard();
  ASSERT_EQ(keyboard->GetKeyboardCtrlMode(), static_cast<int>(LightPictureMode::PerKey));
  m_control.ClearState();
  const KEY_INFO* esc = nullptr;
  for (const KEY_INFO* key : keyboard->GetKeyItems()) {
    if (key->keyCode == kEsc) esc = key;
  }
  ASSERT_NE(esc, nullptr);
  const CRect r = keyboard->KeyWindowRect(*esc);
  ClickAt(dialog, CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // The picture paints the key red (the painting colour of a fresh mode),
  // the page stores every key's colour and the worker writes them.
  ASSERT_TRUE(PumpUntil([&] { return !State().empty() && State().contains("key_colours"); }));
  const std::string slot = std::to_string(dialog.Layout().LightSlot(kEsc));
  ASSERT_TRUE(PumpUntil([&] { return State()["key_colours"].contains(slot); })) << State().dump();
  EXPECT_EQ(State()["key_colours"][slot][0], 0xFF);
  EXPECT_EQ(State()["key_colours"][slot][1], 0x00);
  EXPECT_EQ(State()["key_colours"][slot][2], 0x00);
  std::vector<KeyLight> stored;
  SettingsStore::Instance().DbListKeyLights(kUserKeyLightId, stored);
  bool escStored = false;
  for (const auto& light : stored) escStored |= light.key_code == static_cast<int>(kEsc) && light.key_rgb == 0x0000FF;
  EXPECT_TRUE(escStored);
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    PumpUntilIdle();
    dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-perkey.png");
  }
}

TEST_F(LightPageTest, MusicStyleChosenInItsListReachesTheVisualizerAndTheStore) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kMusicMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kMusicMode; }));
  auto* combo = dynamic_cast<MComboBox*>(page.ForegroundStyles());
  ASSERT_NE(combo, nullptr);
  // An RGB keyboard's first music layer draws its bars in style 17.
  EXPECT_EQ(combo->GetItemData(combo->GetCurSel()), 17);
  const CRect box = combo->GetRect();
  ClickAt(dialog, CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return combo->GetPopup() && combo->GetPopup()->IsWindowVisible(); }));
  CComboBoxWnd* popup = combo->GetPopup();
  const CRect row = popup->GetList()->GetRowRect(1);  // text 107: style 13
  const CPoint point = popup->ClientToScreen(CPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2));
  EXPECT_TRUE(ClickScreenAt(point.x, point.y));
  ASSERT_TRUE(PumpUntil([&] { return dialog.MusicVisualizer()->Settings().foregroundStyle == 13; }));
  MusicLayer layer;
  ASSERT_TRUE(SettingsStore::Instance().DbGetMusicLayer(1, layer));
  EXPECT_EQ(layer.foremode, 13);
}

TEST_F(LightPageTest, LiveModesStreamWhileShownAndStopAfterwards) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  m_control.ClearTrace();
  m_control.ClearState();
  for (const int mode : {kMusicMode, kScreenMode}) {
    // Counted before the click: the first frame of the mode may reach the
    // picture while the click is still being taken, and a still picture
    // (silence over a plain background, an unchanging screen) shows no
    // frame after it.
    const int shownBefore = page.LiveFramesShown();
    ClickMode(dialog, page, mode);
    ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == mode; }));
    const int streamedBefore = State().value("frames_streamed", 0);
    // The worker streams a frame on each idle step and the picture shows it.
    EXPECT_TRUE(PumpUntil([&] { return State().value("frames_streamed", 0) >= streamedBefore + 10; }, 10000))
        << "mode " << mode;
    EXPECT_TRUE(State().value("streaming", false));
    EXPECT_TRUE(PumpUntil([&] { return page.LiveFramesShown() > shownBefore; }, 10000))
        << "mode " << mode << ", frames shown before " << shownBefore << ", now " << page.LiveFramesShown();
    // The screen of this X server can be read: no notice.
    EXPECT_FALSE(ui::IsShown(page.ScreenNotice())) << "mode " << mode;
  }
  // Each pick of a live mode starts the stream once.
  int starts = 0;
  for (const auto& line : m_control.Trace("output")) {
    if (line.bytes.size() > 3 && line.bytes[1] == 0xF0 && line.bytes[2] == 0xF4 && line.bytes[3] == 0x01) ++starts;
  }
  EXPECT_EQ(starts, 2);
  // Another mode ends the stream: once the keyboard has heard the new mode,
  // no frame follows.
  const int modeCommands = State().value("light_mode_commands", 0);
  ClickMode(dialog, page, 1);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == 1 && dialog.IsTaskQueueEmpty(); }));
  ASSERT_TRUE(PumpUntil([&] { return State().value("light_mode_commands", 0) > modeCommands; })) << State().dump();
  const int streamed = State().value("frames_streamed", 0);
  // Nothing is to come now: a short look shows that nothing does.
  PumpFor(300);
  EXPECT_EQ(State().value("frames_streamed", 0), streamed);
}

TEST_F(LightPageTest, BrightnessAndLeftRightModeShowsOnlyThoseAndRightStoresOne) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  constexpr int kMode = 7;
  LightSetting row = Row(kMode);
  row.config_func = 0x001 | 0x004;
  row.brightness = 2;
  ASSERT_TRUE(SettingsStore::Instance().DbUpdateLight(1, kMode, row));
  ClickMode(dialog, page, kMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kMode && dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); }));
  const struct {
    unsigned id;
    bool shown;
  } expected[] = {{LightPage::kBrightnessLabel, true}, {LightPage::kBrightness, true},
                  {LightPage::kDirectionLabel, true},  {LightPage::kLeft, true},
                  {LightPage::kRight, true},           {LightPage::kSpeed, false},
                  {LightPage::kUp, false},             {LightPage::kDown, false},
                  {LightPage::kColourLabel, false},    {LightPage::kFirstPreset, false},
                  {LightPage::kModeColour, false},     {LightPage::kMulticolour, false},
                  {LightPage::kWheel, false},          {LightPage::kFirstPartText, false},
                  {LightPage::kSchemeList, false},     {LightPage::kForegroundStyles, false}};
  for (const auto& e : expected) {
    ASSERT_NE(page.Control(e.id), nullptr) << e.id;
    EXPECT_EQ(ui::IsShown(page.Control(e.id)), e.shown) << "control " << e.id;
  }
  EXPECT_EQ(dynamic_cast<MSlider*>(page.Control(LightPage::kBrightness))->GetProgress(), 2);
  // A stored direction of 0 is left with the command protocol; right stores 1.
  auto* left = dynamic_cast<CRadioButton*>(page.Control(LightPage::kLeft));
  auto* right = dynamic_cast<CRadioButton*>(page.Control(LightPage::kRight));
  EXPECT_EQ(left->GetCheck(), 1);
  EXPECT_EQ(right->GetCheck(), 0);
  m_control.ClearState();
  ClickControl(dialog, right);
  ASSERT_TRUE(PumpUntil([&] { return Row(kMode).direction == 1; }));
  EXPECT_EQ(left->GetCheck(), 0);
  ASSERT_TRUE(PumpUntil([&] { return State().contains("light") && State()["light"]["direction"] == 1; }))
      << State().dump();
}

TEST_F(LightPageTest, TypedRedAbove255IsRewrittenAndTheColourReachesTheKeyboard) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  constexpr int kStatic = 1;  // brightness, colour editor and presets
  ClickMode(dialog, page, kStatic);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kStatic && dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); }));
  ASSERT_TRUE(ui::IsShown(page.Control(LightPage::kFirstPartText)));
  // The blue swatch first, so that the red typed next has to travel.
  ClickControl(dialog, page.Control(LightPage::kFirstSwatch + 3));
  ASSERT_TRUE(PumpUntil([&] { return Row(kStatic).color_value == 0xFF0000 && dialog.CurrentWaitDialog() == nullptr; }));
  auto* red = dynamic_cast<MEdit*>(page.Control(LightPage::kFirstPartText));
  EXPECT_EQ(red->GetEditText(), L"0");
  ClickControl(dialog, red);
  ASSERT_TRUE(PumpUntil([&] { return red->IsEditFocused() != 0; }));
  EXPECT_TRUE(PressKey(VirtualKey::Control, true));
  Type('A');
  EXPECT_TRUE(PressKey(VirtualKey::Control, false));
  // Typed at full speed: a key that comes while the previous key's write is
  // on its way still reaches the keyboard (the running write has read the
  // older colour already).
  for (const int key : {'3', '0', '0'}) Type(key);
  ASSERT_TRUE(PumpUntil([&] { return red->GetEditText() == L"255"; })) << "text: " << std::string(red->GetEditText().begin(), red->GetEditText().end());
  EXPECT_EQ(dynamic_cast<MSlider*>(page.Control(LightPage::kFirstPartSlider))->GetProgress(), 255);
  EXPECT_EQ(dynamic_cast<CColorButton*>(page.Control(LightPage::kModeColour))->GetColor(), 0xFF00FFu);
  Type(VirtualKey::Return);
  ASSERT_TRUE(PumpUntil([&] { return Row(kStatic).color_value == 0xFF00FF; }));
  EXPECT_EQ(Row(kStatic).colorful, 0);
  ASSERT_TRUE(PumpUntil([&] {
    const json state = State();
    return state.contains("light") && state["light"]["colour"] == json::array({255, 0, 255});
  })) << State().dump();
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    PumpUntilIdle();
    dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-static.png");
  }
}

// The wheel's thumb shows the mode colour's hue (the angle, counter-
// clockwise from the right) and saturation (at the rim when full, in the
// middle for white), whichever control chose the colour.
TEST_F(LightPageTest, WheelThumbFollowsTheModeColour) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  constexpr int kStatic = 1;  // brightness, colour editor and presets
  ClickMode(dialog, page, kStatic);
  const auto idle = [&] { return dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); };
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kStatic && idle(); }, 10000));
  auto* wheel = dynamic_cast<CirclePalette*>(page.Control(LightPage::kWheel));
  ASSERT_NE(wheel, nullptr);
  ASSERT_TRUE(ui::IsShown(wheel));
  const CRect area = wheel->GetRect();
  const auto thumbPlace = [&](double& angle, double& distance) {
    const CRect thumb = wheel->GetThumbRect();
    const double dx = thumb.left + 5 - (area.left + area.Width() / 2);
    const double dy = (area.top + area.Height() / 2) - (thumb.top + 5);
    angle = std::atan2(dy, dx) * 180 / M_PI;
    if (angle < 0) angle += 360;
    distance = std::sqrt(dx * dx + dy * dy);
  };
  const struct {
    unsigned swatch;
    std::uint32_t colour;  // COLORREF
    double angle;          // -1: the middle
  } cases[] = {{1, 0x0000FF, 0},   {2, 0x00FF00, 120}, {3, 0xFF0000, 240},
               {4, 0x00FFFF, 60},  {5, 0xFF00FF, 300}, {6, 0xFFFF00, 180}, {7, 0xFFFFFF, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("swatch " + std::to_string(c.swatch));
    ClickControl(dialog, page.Control(LightPage::kFirstSwatch + c.swatch));
    ASSERT_TRUE(PumpUntil([&] { return static_cast<std::uint32_t>(Row(kStatic).color_value) == c.colour && idle(); },
                          10000))
        << "stored " << std::hex << Row(kStatic).color_value;
    // The next click waits for this colour's write to end, as a user waits
    // for the wait dialog.
    const json sent = json::array({c.colour & 0xFF, (c.colour >> 8) & 0xFF, (c.colour >> 16) & 0xFF});
    ASSERT_TRUE(PumpUntil([&] {
      const json state = State();
      return state.contains("light") && state["light"]["colour"] == sent && idle();
    }, 10000)) << State().dump();
    double angle = 0, distance = 0;
    EXPECT_TRUE(PumpUntil([&] {
      thumbPlace(angle, distance);
      if (c.angle < 0) return distance <= 6;
      const double diff = std::fabs(angle - c.angle);
      return std::min(diff, 360 - diff) <= 8 && distance >= 45;
    }, 5000)) << "thumb at " << angle << " degrees, " << distance << " from the middle";
  }
}

TEST_F(LightPageTest, BrightnessSliderClickStoresAndSendsTheValue) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  constexpr int kStatic = 1;
  ClickMode(dialog, page, kStatic);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kStatic && dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); }));
  auto* slider = dynamic_cast<MSlider*>(page.Control(LightPage::kBrightness));
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(ui::IsShown(slider));
  ASSERT_EQ(Row(kStatic).brightness, 4);
  m_control.ClearState();
  // The left end of the track is the lowest brightness.
  const CRect r = slider->GetRect();
  ClickAt(dialog, CPoint(r.left + 3, (r.top + r.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return Row(kStatic).brightness == 1; })) << "slider at " << slider->GetProgress();
  EXPECT_EQ(slider->GetProgress(), 1);
  ASSERT_TRUE(PumpUntil([&] { return State().contains("light") && State()["light"]["brightness"] == 1; }))
      << State().dump();
}


// Each colour scheme keeps its own key colours: a scheme chosen for the
// first time starts from the first scheme's colours, painting stores only
// into the scheme shown (and sends it), and every scheme comes back as it
// was left.
TEST_F(LightPageTest, EachColourSchemeKeepsItsOwnKeyColours) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kCustomMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kCustomMode && dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); }));
  KeyboardCtrl* keyboard = page.Keyboard();
  const CRect escRect = KeyRect(keyboard, kEsc);
  const CRect f1Rect = KeyRect(keyboard, kF1);
  ASSERT_FALSE(escRect.IsRectEmpty());
  ASSERT_FALSE(f1Rect.IsRectEmpty());
  const auto idle = [&] { return dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); };
  // Esc painted red in scheme 1.
  ClickAt(dialog, Centre(escRect));
  ASSERT_TRUE(PumpUntil([&] { return StoredColours(kUserKeyLightId)[kEsc] == 0x0000FF && idle(); }, 10000));
  auto* schemes = dynamic_cast<MComboBox*>(page.Control(LightPage::kSchemeList));
  ASSERT_NE(schemes, nullptr);
  ASSERT_EQ(schemes->GetItemCount(), 3);
  EXPECT_EQ(schemes->GetItemText(1), Text(86) + L" 2");
  const auto choose = [&](int row) {
    m_control.ClearState();
    ChooseInCombo(schemes, row);
    // The scheme selection also names the mode, which a cleared state lacks.
    ASSERT_TRUE(PumpUntil([&] {
      const json state = State();
      return state.contains("light") && state["light"]["scheme"] == row && state["light"]["mode"] == kCustomMode;
    }, 10000)) << "row " << row << ": " << State().dump();
  };
  // Scheme 2, never painted, starts from scheme 1's colours.
  choose(1);
  ASSERT_TRUE(PumpUntil([&] { return keyboard->GetKeyColor(kEsc) == 0x0000FF; }, 10000));
  EXPECT_EQ(keyboard->GetKeyColor(kF1), 0x000000u);
  ASSERT_TRUE(PumpUntil([&] { return OutlineShows(escRect, 0xFF0000); }, 10000));
  // F1 painted there is scheme 2's alone, and the keyboard gets what the
  // picture shows.
  m_control.ClearState();
  ClickAt(dialog, Centre(f1Rect));
  ASSERT_TRUE(PumpUntil([&] { return StoredColours(kUserKeyLightId + 1)[kF1] == 0x0000FF && idle(); }, 10000));
  EXPECT_EQ(StoredColours(kUserKeyLightId + 1)[kEsc], 0x0000FF);
  const std::string f1Slot = std::to_string(dialog.Layout().LightSlot(kF1));
  const std::string escSlot = std::to_string(dialog.Layout().LightSlot(kEsc));
  ASSERT_TRUE(PumpUntil([&] { return State().contains("key_colours") && State()["key_colours"].contains(f1Slot); }, 10000))
      << State().dump();
  EXPECT_EQ(State()["key_colours"][f1Slot][0], 0xFF);
  EXPECT_EQ(State()["key_colours"][escSlot][0], 0xFF);
  EXPECT_EQ(StoredColours(kUserKeyLightId)[kF1], 0) << "scheme 1 got scheme 2's key";
  EXPECT_EQ(StoredColours(kUserKeyLightId)[kEsc], 0x0000FF);
  // Each scheme shows its own colours again; scheme 3 has scheme 1's.
  const struct {
    int row;
    std::uint32_t esc, f1;  // COLORREF
  } steps[] = {{0, 0x0000FF, 0x000000}, {1, 0x0000FF, 0x0000FF}, {2, 0x0000FF, 0x000000}, {0, 0x0000FF, 0x000000}};
  for (const auto& step : steps) {
    choose(step.row);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetKeyColor(kEsc) == step.esc && keyboard->GetKeyColor(kF1) == step.f1; }, 10000))
        << "row " << step.row;
    EXPECT_TRUE(PumpUntil([&] { return OutlineShows(f1Rect, 0xFF0000) == (step.f1 != 0); }, 10000)) << "row " << step.row;
  }
  // Showing a scheme stores nothing: scheme 3 was never painted.
  EXPECT_TRUE(StoredColours(kUserKeyLightId + 2).empty());
  // Another language names the modes in it at once.
  LanguageId = 1055;
  dialog.PostMessageW(AppMessage::ApplyLanguage, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return page.ModeList()->GetItemText(0) == Text(801); }));
  EXPECT_NE(page.ModeList()->GetItemText(0), L"Static");
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    for (const int language : {1033, 1055}) {
      LanguageId = language;
      dialog.PostMessageW(AppMessage::ApplyLanguage, 0, 0);
      for (const int row : {1, 0}) {
        choose(row);
        PumpUntil([&] { return keyboard->GetKeyColor(kF1) == (row == 1 ? 0x0000FFu : 0u); });
        PumpUntilIdle();
        dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-scheme" + std::to_string(row + 1) +
                                                         "-" + std::to_string(language) + ".png");
      }
    }
  }
}

// A keyboard of the command protocol has no preset number in its light
// command: a preset reaches it as the mode's colour (the first preset as
// the multicolour effect), and the page shows that colour.
TEST_F(LightPageTest, PresetColourReachesTheKeyboardAsTheModeColour) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  constexpr int kStatic = 1;  // brightness, colour editor and presets
  ClickMode(dialog, page, kStatic);
  const auto idle = [&] { return dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); };
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kStatic && idle(); }));
  const struct {
    int preset;
    bool colourful;
    std::uint32_t stored;  // COLORREF, when not colourful
    json sent;             // red, green, blue
  } cases[] = {{4, false, 0x00FFFF, json::array({255, 255, 0})},
               {3, false, 0xFF0000, json::array({0, 0, 255})},
               {0, true, 0, json()},
               {7, false, 0xFFFFFF, json::array({255, 255, 255})}};
  for (const auto& c : cases) {
    SCOPED_TRACE("preset " + std::to_string(c.preset));
    m_control.ClearState();
    MControl* button = page.Control(LightPage::kFirstPreset + static_cast<unsigned>(c.preset));
    ClickControl(dialog, button);
    ASSERT_TRUE(PumpUntil([&] { return Row(kStatic).colorindex == c.preset && idle(); }, 10000));
    const LightSetting row = Row(kStatic);
    EXPECT_EQ(row.colorful, c.colourful ? 1 : 0);
    ASSERT_TRUE(PumpUntil([&] {
      const json state = State();
      return state.contains("light") && state["light"]["parameters_received"] == true;
    }, 10000)) << State().dump();
    const json light = State()["light"];
    EXPECT_EQ(light["colourful"], c.colourful) << light.dump();
    EXPECT_EQ(dynamic_cast<CColorButton*>(button)->GetCheck(), 1);
    if (c.colourful) continue;
    EXPECT_EQ(static_cast<std::uint32_t>(row.color_value), c.stored);
    EXPECT_EQ(light["colour"], c.sent) << light.dump();
    // The editor shows what the keyboard got.
    auto* red = dynamic_cast<MEdit*>(page.Control(LightPage::kFirstPartText));
    EXPECT_EQ(red->GetEditText(), std::to_wstring(c.sent[0].get<int>()));
  }
}

// Rain and Raindrops run up or down: the page's buttons store and send
// the direction and show the stored one checked.
TEST_F(LightPageTest, UpAndDownStoreAndSendTheirDirection) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  const auto idle = [&] { return dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); };
  for (const int mode : {4, 10}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    ClickMode(dialog, page, mode);
    ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == mode && idle(); }));
    ASSERT_TRUE(ui::IsShown(page.Control(LightPage::kUp)));
    ASSERT_TRUE(ui::IsShown(page.Control(LightPage::kDown)));
    EXPECT_FALSE(ui::IsShown(page.Control(LightPage::kLeft)));
    auto* up = dynamic_cast<CRadioButton*>(page.Control(LightPage::kUp));
    auto* down = dynamic_cast<CRadioButton*>(page.Control(LightPage::kDown));
    const struct {
      CRadioButton* button;
      int value;
    } clicks[] = {{up, 2}, {down, 3}, {up, 2}};
    for (const auto& click : clicks) {
      m_control.ClearState();
      ClickControl(dialog, click.button);
      ASSERT_TRUE(PumpUntil([&] { return Row(mode).direction == click.value && idle(); }, 10000));
      ASSERT_TRUE(PumpUntil([&] { return State().contains("light") && State()["light"]["direction"] == click.value; }, 10000))
          << State().dump();
      EXPECT_EQ(up->GetCheck(), click.button == up ? 1 : 0);
      EXPECT_EQ(down->GetCheck(), click.button == down ? 1 : 0);
    }
  }
  // Shown again, the stored direction is the checked one.
  ClickMode(dialog, page, 1);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == 1 && idle(); }));
  ClickMode(dialog, page, 4);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == 4 && idle(); }));
  EXPECT_EQ(dynamic_cast<CRadioButton*>(page.Control(LightPage::kUp))->GetCheck(), 1);
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-rain.png");
  }
}

TEST_F(LightPageTest, GainAndBackgroundBrightnessSlidersReachTheVisualizerAndTheStore) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kMusicMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kMusicMode; }));
  // This keyboard's family shows the first music group only.
  for (const unsigned id : {LightPage::kGainLabel, LightPage::kGain, LightPage::kBackgroundBrightnessLabel,
                            LightPage::kBackgroundBrightness, LightPage::kBackgroundStyles}) {
    EXPECT_TRUE(ui::IsShown(page.Control(id))) << "control " << id;
  }
  for (const unsigned id : {LightPage::kMusicEffect, LightPage::kSensitivity, LightPage::kSmoothing,
                            LightPage::kFirstMusicColour, LightPage::kLastMusicColour}) {
    ASSERT_NE(page.Control(id), nullptr) << id;
    EXPECT_FALSE(ui::IsShown(page.Control(id))) << "control " << id;
  }
  auto* gain = dynamic_cast<MSlider*>(page.Control(LightPage::kGain));
  auto* background = dynamic_cast<MSlider*>(page.Control(LightPage::kBackgroundBrightness));
  ASSERT_NE(gain, nullptr);
  ASSERT_NE(background, nullptr);
  // The stored layer: gain 300 shows as 60, background brightness 100.
  EXPECT_EQ(gain->GetProgress(), 60);
  EXPECT_EQ(background->GetProgress(), 100);
  const struct {
    MSlider* slider;
    double at;  // where on the track the click lands, 0 left .. 1 right
  } clicks[] = {{gain, 0.0}, {gain, 0.75}, {background, 0.0}, {background, 0.5}};
  for (const auto& click : clicks) {
    const CRect r = click.slider->GetRect();
    const int before = click.slider->GetProgress();
    ClickAt(dialog, CPoint(r.left + static_cast<int>((r.Width() - 1) * click.at), (r.top + r.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return click.slider->GetProgress() != before; })) << "slider did not move";
    const int value = click.slider->GetProgress();
    MusicLayer layer;
    if (click.slider == gain) {
      ASSERT_TRUE(PumpUntil([&] { return dialog.MusicVisualizer()->Settings().gain == value * 5; })) << value;
      ASSERT_TRUE(SettingsStore::Instance().DbGetMusicLayer(1, layer));
      EXPECT_EQ(layer.fore_amplitude, value * 5);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return dialog.MusicVisualizer()->Settings().backgroundBrightness == value; })) << value;
      ASSERT_TRUE(SettingsStore::Instance().DbGetMusicLayer(1, layer));
      EXPECT_EQ(layer.backb_right, value);
    }
    if (click.at == 0.0) {
      EXPECT_EQ(value, 0);
    }
  }
}

TEST_F(LightPageTest, ScreenModeSaysSoWhenTheScreenCannotBeRead) {
  // The screen light's capture finds no X server to read from; the window
  // keeps the connection it already has.
  m_display.emplace("DISPLAY", std::nullopt);
  KeyboardDlg& dialog = Start();
  ASSERT_TRUE(PumpUntil([&] { return dialog.ScreenColours()->State() == ScreenLightState::NoScreen; }));
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kScreenMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kScreenMode; }));
  ASSERT_TRUE(PumpUntil([&] { return ui::IsShown(page.ScreenNotice()); }));
  EXPECT_EQ(ui::GetText(page.ScreenNotice()), Text(122));
  PumpUntilIdle();
  // The notice is on screen: its amber text shows in its rectangle.
  const CRect notice = page.ScreenNotice()->GetRect();
  const Canvas& image = dialog.GetPaintManager().GetPaintImage();
  int amber = 0;
  for (int y = notice.top; y < notice.bottom; ++y) {
    for (int x = notice.left; x < std::min(notice.right, notice.left + 400); ++x) {
      const ARGB p = image.GetPixel(x, y);
      amber += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0x80 && (p & 0xFF) < 0x70;
    }
  }
  EXPECT_GT(amber, 50);
  // Nothing is streamed from a screen nobody can read.
  m_control.ClearState();
  // Nothing is to come: a short look shows that nothing does.
  PumpFor(400);
  EXPECT_EQ(State().value("frames_streamed", 0), 0) << State().dump();
  // Another mode takes the notice away.
  ClickMode(dialog, page, 1);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == 1; }));
  EXPECT_FALSE(ui::IsShown(page.ScreenNotice()));
}


// The keyboard goes on showing the music wherever the user goes in the
// window and while the window is in the tray; a page without the picture
// paints nothing for the frames; another mode ends the stream.
TEST_F(LightPageTest, LiveLightGoesOnOnEveryPageAndInTheTrayUntilAnotherMode) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kMusicMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kMusicMode; }));
  const auto streamed = [&] { return State().value("frames_streamed", 0); };
  const auto keepsStreaming = [&](const std::string& where) {
    const int before = streamed();
    EXPECT_TRUE(PumpUntil([&] { return streamed() >= before + 20; }, 10000)) << where << ": " << before;
  };
  keepsStreaming("light page");
  const struct {
    int tab;
    const char* name;
  } pages[] = {{1, "keys"}, {2, "macros"}, {4, "settings"}, {0, "home"}};
  platform::Window& window = *dialog.GetNativeWindow();
  for (const auto& p : pages) {
    dialog.SelectTabIndex(p.tab);
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == p.tab; })) << p.name;
    PumpUntilIdle();
    const std::uint64_t presents = window.PresentCount();
    keepsStreaming(p.name);
    // The frames went to the keyboard only: nothing was painted for them.
    EXPECT_EQ(window.PresentCount(), presents) << p.name;
  }
  // In the tray.
  dialog.ShowWindow(platform::SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }));
  keepsStreaming("tray");
  dialog.ShowWindow(platform::SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return dialog.IsWindowVisible() != 0; }));
  // The keyboard goes: the light stops.  It comes back: the stream starts
  // again from its start report, as the keyboard needs after a plug-in.
  Plug(false);
  ASSERT_TRUE(PumpUntil([&] { return !dialog.GetPresence().deviceFound; }, kDetectionMs));
  EXPECT_TRUE(PumpUntil([&] { return !dialog.LiveLightRunning(); }));
  m_control.ClearTrace();
  Plug(true);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetPresence().deviceFound && dialog.IsTaskQueueEmpty(); }, kDetectionMs));
  keepsStreaming("plugged in again");
  const auto starts = [&] {
    int count = 0;
    for (const auto& line : m_control.Trace("output")) {
      count += line.bytes.size() > 3 && line.bytes[1] == 0xF0 && line.bytes[2] == 0xF4 && line.bytes[3] == 0x01;
    }
    return count;
  };
  EXPECT_EQ(starts(), 1);
  OpenPage(dialog);
  // Another mode: the keyboard hears it and no frame follows, not even
  // while the worker sends the next mode after it.
  const auto modeCommands = [&] { return State().value("light_mode_commands", 0); };
  const int commands = modeCommands();
  ClickMode(dialog, page, 1);
  ASSERT_TRUE(PumpUntil([&] { return modeCommands() > commands; })) << State().dump();
  const int last = streamed();
  ClickMode(dialog, page, 2);
  ASSERT_TRUE(PumpUntil([&] { return modeCommands() > commands + 1; })) << State().dump();
  EXPECT_EQ(streamed(), last);
}

// Over the wireless link the modes the computer lights are greyed out in
// the list, say why on the pointer's rest, and a click on one changes
// nothing.
TEST_F(LightPageTest, WirelessGreysTheComputerLitModesWithTheReason) {
  m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "\nmodes=1\n");
  m_control.ClearState();
  KeyboardDlg& dialog = Start();
  ASSERT_EQ(dialog.GetPresence().connectionMode, 1);
  LightPage& page = OpenPage(dialog);
  DListBox* list = page.ModeList();
  ASSERT_NE(list, nullptr);
  const int current = CurrentModeInStore();
  for (int i = 0; i < list->GetItemCount(); ++i) {
    const int mode = static_cast<int>(list->GetItemData(i));
    const bool lit = mode == kMusicMode || mode == kMusicMode + 1 || mode == kScreenMode;
    EXPECT_EQ(list->IsItemDisabled(i), lit) << "mode " << mode;
  }
  ASSERT_EQ(list->FindItemData(kMusicMode) >= 0, true) << "the music mode is listed";
  const CRect row = list->GetRowRect(list->FindItemData(kMusicMode));
  const CPoint point = dialog.ClientToScreen(Centre(row));
  ASSERT_TRUE(MovePointer(point.x, point.y));
  ASSERT_TRUE(PumpUntil([&] {
    const ToolTipWindow* tip = dialog.GetPaintManager().GetToolTipWindow();
    return tip && tip->IsShown() && tip->GetText() == Text(123);
  }));
  EXPECT_EQ(Text(123), L"Needs the cable");
  ClickMode(dialog, page, kMusicMode);
  PumpUntilIdle();
  EXPECT_NE(page.ShownMode(), kMusicMode);
  EXPECT_EQ(CurrentModeInStore(), current);
  EXPECT_FALSE(dialog.LiveLightRunning());
  EXPECT_EQ(State().value("frames_streamed", 0), 0);
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    // The same list in Turkish, with the tip on the pointer's row.
    LanguageId = 1055;
    dialog.ApplyLanguage();
    const CPoint again = dialog.ClientToScreen(Centre(list->GetRowRect(list->FindItemData(kScreenMode))));
    ASSERT_TRUE(MovePointer(again.x, again.y));
    ASSERT_TRUE(PumpUntil([&] {
      const ToolTipWindow* tip = dialog.GetPaintManager().GetToolTipWindow();
      return tip && tip->IsShown() && tip->GetText() == Text(123);
    }));
    PumpUntilIdle();
    dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-wireless-1055.png");
    platform::SyncWithServer();
    EXPECT_EQ(std::system(("import -window root " + std::string(shot) + "-wireless-1055-screen.png").c_str()), 0);
  }
}

// The picture shows a likeness of the built-in effect: a wave moves, a key
// typed in the window lights up in the reactive effect, Off is dark; the
// likeness stops with the window hidden.
TEST_F(LightPageTest, PictureAnimatesTheBuiltInEffectAndOffIsDark) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  KeyboardCtrl* keyboard = page.Keyboard();
  ASSERT_NE(keyboard, nullptr);
  // The outline's colour at the middle of a key's left edge.
  const auto outline = [&](DWORD code) {
    const CRect r = KeyRect(keyboard, code);
    return dialog.GetPaintManager().GetPaintImage().GetPixel(r.left, (r.top + r.bottom) / 2) & 0xFFFFFF;
  };
  const auto brightest = [](std::uint32_t c) {
    return std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF});
  };
  const DWORD probes[] = {kEsc, kF1, 0x04 /* A */, 0x2C /* space */, 0x28 /* Enter */};
  constexpr int kWave = 3, kReactive = 6, kOff = 18;
  ClickMode(dialog, page, kWave);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kWave && page.EffectPreviewRunning(); }));
  PumpUntilIdle();
  std::vector<std::uint32_t> first;
  for (const DWORD code : probes) first.push_back(outline(code));
  EXPECT_TRUE(PumpUntil([&] {
    int changed = 0;
    for (std::size_t i = 0; i < std::size(probes); ++i) changed += outline(probes[i]) != first[i];
    return changed == static_cast<int>(std::size(probes));
  })) << "the wave stands still";

  ClickMode(dialog, page, kReactive);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kReactive && dialog.IsTaskQueueEmpty(); }));
  ASSERT_TRUE(PumpUntil([&] { return brightest(outline(0x04)) < 40; })) << std::hex << outline(0x04);
  Type('A');
  EXPECT_TRUE(PumpUntil([&] { return brightest(outline(0x04)) > 150; })) << std::hex << outline(0x04);

  ClickMode(dialog, page, kOff);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kOff; }));
  EXPECT_TRUE(PumpUntil([&] {
    return std::all_of(std::begin(probes), std::end(probes), [&](DWORD code) { return brightest(outline(code)) < 40; });
  }));
  EXPECT_FALSE(page.EffectPreviewRunning()) << "a still picture needs no clock";

  ClickMode(dialog, page, kWave);
  ASSERT_TRUE(PumpUntil([&] { return page.EffectPreviewRunning(); }));
  dialog.ShowWindow(platform::SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return !page.EffectPreviewRunning(); }));
  dialog.ShowWindow(platform::SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return page.EffectPreviewRunning(); }));
  dialog.SelectTabIndex(1);
  EXPECT_TRUE(PumpUntil([&] { return !page.EffectPreviewRunning(); }));

  // Pictures of every built-in effect's likeness, for a look by eye.
  if (const char* shot = std::getenv("KESTREL_LIGHT_PAGE_SHOT")) {
    OpenPage(dialog);
    for (int mode = 1; mode <= kOff; ++mode) {
      if (mode > 13 && mode < kOff) continue;
      ClickMode(dialog, page, mode);
      ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == mode && dialog.CurrentWaitDialog() == nullptr; }));
      if (mode == kReactive || mode == 5 || mode == 12) Type('A');
      const int frames = page.EffectFramesShown();
      // A few frames into the effect.
      ASSERT_TRUE(PumpUntil([&] { return page.EffectFramesShown() >= frames + 8 || !page.EffectPreviewRunning(); }));
      PumpUntilIdle();
      dialog.GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-effect" + std::to_string(mode) + ".png");
    }
  }
}

}  // namespace

namespace {

// The likeness recolours the picture's keys thirty times a second; each
// frame must reach the screen as the changed keys' outlines alone, not as
// a repaint of the window.
TEST_F(LightPageTest, EffectFramesRedrawOnlyTheChangedKeys) {
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  KeyboardCtrl* keyboard = page.Keyboard();
  ASSERT_NE(keyboard, nullptr);
  constexpr int kWave = 3;
  ClickMode(dialog, page, kWave);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kWave && page.EffectPreviewRunning(); }));
  PumpUntilIdle();
  const int frames = page.EffectFramesShown();
  int partial = 0;
  int whole = 0;
  int seen = frames;
  EXPECT_TRUE(PumpUntil([&] {
    if (page.EffectFramesShown() != seen) {
      seen = page.EffectFramesShown();
      if (keyboard->GetKeysLastShown() < 0) ++whole;
      else if (keyboard->GetKeysLastShown() > 0) ++partial;
    }
    return page.EffectFramesShown() >= frames + 10;
  }));
  EXPECT_GT(partial, 0);
  EXPECT_EQ(whole, 0) << partial << " frames drew the changed keys";
}

// The screen mode on a Wayland desktop: the desktop's portal (a stand-in on
// the session bus of a desktop started here) shares a screen whose frames
// come from a real PipeWire daemon; the keyboard's stream shows the screen's
// colour, and a refusal or a cast that ends brings the mode shown before
// back with a message.
class ScreenCastJourneyTest : public LightPageTest {
 protected:
  // Answers the next message box with Enter once it has the keyboard, and
  // tells what it said.
  // With KESTREL_SCREEN_CAST_SHOT set, the box is also pictured (for the
  // documentation) as <that>-<name>.png.
  std::shared_ptr<std::wstring> AnswerNextBox(const std::string& name) {
    auto said = std::make_shared<std::wstring>();
    const char* shot = std::getenv("KESTREL_SCREEN_CAST_SHOT");
    const std::string picture = shot ? std::string(shot) + "-" + name + ".png" : std::string();
    Steps()
        .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle)
        .Then([said, picture] {
          *said = CUIMessageBox::ShownMessage();
          if (!picture.empty()) {
            [[maybe_unused]] const int saved = std::system(("import -window root " + picture).c_str());
          }
        })
        .Key(VirtualKey::Return);
    return said;
  }
  void Picture(const std::string& name) {
    const char* shot = std::getenv("KESTREL_SCREEN_CAST_SHOT");
    if (!shot) return;
    PumpUntilIdle();
    [[maybe_unused]] const int saved =
        std::system(("import -window root " + std::string(shot) + "-" + name + ".png").c_str());
  }
  void LanguageForPictures() {
    if (const char* language = std::getenv("KESTREL_SCREEN_CAST_LANGUAGE")) LanguageId = std::atoi(language);
  }
  // Every key of the last streamed frame is near `rgb` (0xRRGGBB).
  bool FrameShows(std::uint32_t rgb) {
    const json frame = State().value("last_frame", json::object());
    if (frame.size() < 80) return false;
    for (const auto& [slot, colour] : frame.items()) {
      for (int channel = 0; channel < 3; ++channel) {
        const int want = static_cast<int>((rgb >> (16 - 8 * channel)) & 0xFF);
        if (std::abs(colour[channel].get<int>() - want) > 8) return false;
      }
    }
    return true;
  }
  std::string StoredToken() const {
    std::ifstream file(m_temp.Path("config") + "/" + platform::ToUtf8(DeviceName()) + "/settings.conf");
    for (std::string line; std::getline(file, line);) {
      if (line.rfind("screen_cast_token=", 0) == 0) return line.substr(18);
    }
    return {};
  }
};

TEST_F(ScreenCastJourneyTest, TheScreensColoursReachTheKeysUntilTheDesktopStopsSharing) {
  testdesktop::WaylandDesktop desktop("#000000", false);
  if (desktop.WhyNot().find("not installed") != std::string::npos) GTEST_SKIP() << desktop.WhyNot();
  ASSERT_TRUE(desktop.Ready()) << desktop.WhyNot();
  testdesktop::PipeWireTestSource screen(desktop.PipeWireSocket(), SPA_VIDEO_FORMAT_BGRx, 0x00FF00);
  ASSERT_TRUE(PollUntil([&] { return screen.Node() != SPA_ID_INVALID; }));
  testdesktop::FakeScreenCastPortal portal(0, desktop.PipeWireSocket(), [&] { return screen.Node(); });
  ASSERT_TRUE(portal.Ready());

  LanguageForPictures();
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  const int before = page.ShownMode();
  ASSERT_NE(before, kScreenMode);
  ClickMode(dialog, page, kScreenMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kScreenMode; }));
  ASSERT_TRUE(PumpUntil([&] { return FrameShows(0x00FF00); }, 10000)) << State()["last_frame"].dump();
  EXPECT_FALSE(ui::IsShown(page.ScreenNotice()));
  Picture("capturing");
  screen.SetColour(0xC02040);
  ASSERT_TRUE(PumpUntil([&] { return FrameShows(0xC02040); }, 10000)) << State()["last_frame"].dump();
  // The desktop's permission is kept, so that it asks once.
  EXPECT_EQ(StoredToken(), "stand-in-token-1");
  const auto select = portal.Options("SelectSources");
  EXPECT_EQ(select.count("restore_token"), 0u) << "nothing was kept before the first question";

  // The desktop stops sharing: the mode shown before comes back and a box
  // says why.
  auto said = AnswerNextBox("lost");
  portal.CloseSession();
  ASSERT_TRUE(PumpUntil([&] { return m_script->Done(); }, 10000)) << "no message box";
  EXPECT_EQ(*said, Text(1372));
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == before && dialog.IsTaskQueueEmpty(); }));
  EXPECT_EQ(CurrentModeInStore(), before);
  const int streamed = State().value("frames_streamed", 0);
  PumpFor(300);
  EXPECT_EQ(State().value("frames_streamed", 0), streamed) << "frames after the mode ended";

  // Chosen again, the desktop is given the kept token.
  screen.SetColour(0x3060FF);
  ClickMode(dialog, page, kScreenMode);
  ASSERT_TRUE(PumpUntil([&] { return FrameShows(0x3060FF); }, 10000));
  const auto again = portal.Options("SelectSources");
  ASSERT_EQ(again.count("restore_token"), 1u);
  EXPECT_EQ(again.at("restore_token"), "stand-in-token-1");
}

TEST_F(ScreenCastJourneyTest, RefusingTheDesktopsQuestionBringsThePreviousModeBack) {
  testdesktop::PrivateSessionBus bus;
  ASSERT_TRUE(bus.Ready());
  ScopedEnv wayland("WAYLAND_DISPLAY", std::string("wayland-kestrel-test"));
  testdesktop::FakeScreenCastPortal portal(1);
  ASSERT_TRUE(portal.Ready());
  LanguageForPictures();
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  const int before = page.ShownMode();
  auto said = AnswerNextBox("refused");
  ClickMode(dialog, page, kScreenMode);
  ASSERT_TRUE(PumpUntil([&] { return m_script->Done(); }, 10000)) << "no message box";
  EXPECT_EQ(*said, Text(1371));
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == before && dialog.IsTaskQueueEmpty(); }));
  EXPECT_EQ(CurrentModeInStore(), before);
  EXPECT_FALSE(page.View().screen);
  EXPECT_EQ(State().value("frames_streamed", 0), 0) << State().dump();
  // Asked once, and the refused session closed.
  const auto calls = portal.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Start"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "org.freedesktop.portal.Session.Close"), 1);
}

TEST_F(ScreenCastJourneyTest, ADesktopWithoutAScreenCastSaysSoOnThePage) {
  testdesktop::PrivateSessionBus bus;
  ASSERT_TRUE(bus.Ready());
  ScopedEnv wayland("WAYLAND_DISPLAY", std::string("wayland-kestrel-test"));
  LanguageForPictures();
  KeyboardDlg& dialog = Start();
  LightPage& page = OpenPage(dialog);
  ClickMode(dialog, page, kScreenMode);
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kScreenMode; }));
  ASSERT_TRUE(PumpUntil([&] { return ui::IsShown(page.ScreenNotice()); }, 10000))
      << static_cast<int>(dialog.ScreenColours()->State());
  EXPECT_EQ(ui::GetText(page.ScreenNotice()), Text(122));
  Picture("no-portal");
  // Nothing to refuse or lose: no box, and the mode stays.
  EXPECT_TRUE(platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty());
  EXPECT_EQ(CurrentModeInStore(), kScreenMode);
}

}  // namespace
