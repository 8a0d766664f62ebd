// A user without a mouse: Tab and Shift+Tab to reach a control, watching
// where the focus mark goes, the arrows within it, Enter or Space to act.
// The journey gives a key a function, records a macro and changes the
// light mode, and checks what the store and the keyboard hold.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AcceptanceTest.h"
#include "FocusMark.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"

using namespace screen_map;

namespace {

bool Contains(const ClientBox& box, ClientPoint p) {
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
}
bool SameBox(const std::optional<ClientBox>& a, const std::optional<ClientBox>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom);
}
bool IsDark(uint32_t c) { return Brightness(c) < 60; }
bool IsWhite(uint32_t c) { return ((c >> 16) & 0xFF) > 215 && ((c >> 8) & 0xFF) > 215 && (c & 0xFF) > 215; }

}  // namespace

class KeyboardJourney : public AcceptanceTest {
 protected:
  // The box the focus mark surrounds now, found as a user finds it: the
  // top edge of the ring (dark, accent, accent, light from the outside in)
  // and its left side going down.
  std::optional<ClientBox> MarkBox() {
    if (!m_screen.Capture()) return std::nullopt;
    const auto at = [&](int x, int y) { return m_screen.At(m_window.x + x, m_window.y + y); };
    const auto edgeAt = [&](int x, int y) {
      return IsDark(at(x, y)) && focus_mark::IsAccent(at(x, y + 1)) && focus_mark::IsAccent(at(x, y + 2)) &&
             IsWhite(at(x, y + 3));
    };
    for (int y = 0; y + 3 < m_window.height; ++y) {
      for (int x = 0; x < m_window.width; ++x) {
        if (!edgeAt(x, y)) continue;
        int right = x;
        while (right < m_window.width && edgeAt(right, y)) ++right;
        if (right - x < 8) {
          x = right;
          continue;
        }
        ClientBox box{x, y + 3, right, y + 3};
        while (box.bottom < m_window.height && focus_mark::IsAccent(at(x - 1, box.bottom))) ++box.bottom;
        box.bottom -= 2;
        return box;
      }
    }
    return std::nullopt;
  }

  // Presses a key (Shift held when `shift`) and waits until the mark has
  // moved away from where it was.
  bool PressAndSeeMarkMove(int key, bool shift = false) {
    const std::optional<ClientBox> before = MarkBox();
    if (shift) platform::SynthesizeKey(VirtualKey::Shift, true);
    platform::SynthesizeKey(key, true);
    platform::SynthesizeKey(key, false);
    if (shift) platform::SynthesizeKey(VirtualKey::Shift, false);
    return WaitUntil([&] { return !SameBox(MarkBox(), before); }, kWaitMs);
  }

  // Tab (or Shift+Tab) until the mark surrounds `point`.
  bool TabTo(ClientPoint point, bool backwards = false, int most = 60) {
    for (int i = 0; i < most; ++i) {
      const std::optional<ClientBox> mark = MarkBox();
      if (mark && Contains(*mark, point)) return true;
      if (!PressAndSeeMarkMove(VirtualKey::Tab, backwards)) return false;
    }
    return false;
  }

  // The arrows, each toward `point`, until the mark surrounds it and is no
  // wider than `width` (one key, one entry, not the whole picture).
  bool ArrowTo(ClientPoint point, int width, int most = 40) {
    for (int i = 0; i < most; ++i) {
      const std::optional<ClientBox> mark = MarkBox();
      if (!mark) return false;
      if (Contains(*mark, point) && mark->right - mark->left <= width) return true;
      const int dx = point.x - (mark->left + mark->right) / 2;
      const int dy = point.y - (mark->top + mark->bottom) / 2;
      int key = dx < 0 ? VirtualKey::Left : VirtualKey::Right;
      if (std::abs(dy) > (mark->bottom - mark->top) / 2) key = dy < 0 ? VirtualKey::Up : VirtualKey::Down;
      if (!PressAndSeeMarkMove(key)) return false;
    }
    return false;
  }

  void Press(int key) {
    platform::SynthesizeKey(key, true);
    platform::SynthesizeKey(key, false);
  }
};

TEST_F(KeyboardJourney, AKeyAMacroAndALightModeWithoutTheMouse) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == m_window.id; }, kWaitMs)) << "the window has no keyboard";

  // The key page: A on the picture, then F7 in the function list.
  ASSERT_TRUE(TabTo(kKeyA)) << "Tab never reached the keyboard picture";
  ASSERT_TRUE(ArrowTo(kKeyA, 100)) << "the arrows never reached A";
  Press(VirtualKey::Return);
  ASSERT_TRUE(TabTo(kFunctionF7)) << "Tab never reached the function list";
  ASSERT_TRUE(ArrowTo(kFunctionF7, 100)) << "the arrows never reached F7";
  Press(VirtualKey::Return);
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.contains("key_map") && s["key_map"].contains("56") && s["key_map"]["56"] == nlohmann::json::array({0x40, 0x20});
  })) << State().dump();
  const auto keys = nlohmann::json::parse(RunCtl({"keys", "show", "--json"}), nullptr, false);
  ASSERT_TRUE(keys.is_object() && keys.contains("keys") && keys["keys"].size() == 1u) << keys.dump();

  // The sidebar: back to it with Shift+Tab, Down to the macro page.
  ASSERT_TRUE(TabTo(kKeysTab, true)) << "Shift+Tab never reached the sidebar";
  ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Down));
  ASSERT_TRUE(WaitUntil([&] { return CountBright({355, 160, 455, 180}) > 20; }, kWaitMs)) << "no macro page";

  // A new macro, no delays, recorded from two typed keys and Escape; Pause
  // ends it.
  ASSERT_TRUE(TabTo(kNewMacro)) << "Tab never reached New";
  Press(VirtualKey::Return);
  ASSERT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow)) << "no new macro in the list";
  ASSERT_TRUE(TabTo(kNoDelays)) << "Tab never reached the delay choice";
  Press(VirtualKey::Space);
  ASSERT_TRUE(TabTo(kRecordButton)) << "Tab never reached Record";
  Press(VirtualKey::Return);
  // Recording shows its red indicator over the event list.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return CountPixels({910, 120, 1110, 150}, [](uint32_t c) { return NearColour(c, 0xFF4040, 60); }) > 20;
      },
      kWaitMs))
      << "the recording never started";
  Type('A');
  Type(VirtualKey::Escape);
  Type(VirtualKey::Pause);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto macro = nlohmann::json::parse(RunCtl({"macros", "show", "1", "--json"}), nullptr, false);
        return macro.is_object() && macro.contains("events") && macro["events"].size() == 4u;
      },
      kWaitMs))
      << RunCtl({"macros", "show", "1", "--json"});
  // The recording has ended: the indicator is gone.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return CountPixels({910, 120, 1110, 150}, [](uint32_t c) { return NearColour(c, 0xFF4040, 60); }) == 0;
      },
      kWaitMs));
  const auto macro = nlohmann::json::parse(RunCtl({"macros", "show", "1", "--json"}), nullptr, false);
  const int values[] = {'A', 'A', VirtualKey::Escape, VirtualKey::Escape};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(macro["events"][i]["value"], values[i]) << i;
    EXPECT_EQ(macro["events"][i]["delay_ms"], 0) << i;
  }

  // The light page from the sidebar, Breathing from the mode list.
  ASSERT_TRUE(TabTo(kMacrosTab, true)) << "Shift+Tab never reached the sidebar";
  ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Down));
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs)) << "no light page";
  ASSERT_TRUE(TabTo(ModeRow(kStaticRow))) << "Tab never reached the mode list";
  // Each row chosen is sent at once; the next key waits until the list
  // shows it and the window takes keys again.
  Press(VirtualKey::Home);
  ASSERT_TRUE(WaitForPixel(ModeRow(kStaticRow), kSelectedRow));
  ASSERT_TRUE(WaitUntil([] { return ShownWindows("WaitDlg").empty(); }, kWaitMs));
  Press(VirtualKey::Down);
  EXPECT_TRUE(WaitForPixel(ModeRow(kBreathingRow), kSelectedRow));
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.contains("light") && s["light"]["mode_selected"] == true && s["light"]["mode"] == 2;
  })) << State().dump();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto light = nlohmann::json::parse(RunCtl({"light", "show", "--json"}), nullptr, false);
        return light.is_object() && light.value("mode", -1) == 2;
      },
      kWaitMs))
      << RunCtl({"light", "show", "--json"});
}

// The settings page is a column of settings with the lighting programs'
// box beside it: Tab goes down the column whole, then through the box,
// instead of jumping between the two row by row.
TEST_F(KeyboardJourney, TheSettingsPageIsTabbedColumnByColumn) {
  constexpr ClientPoint kLanguage{200, 169};
  const auto inColumn = [](const ClientBox& mark) { return mark.left >= 80 && mark.right <= 320 && mark.top >= 50; };
  const auto inBox = [](const ClientBox& mark) {
    return mark.left >= 340 && mark.right <= 880 && mark.top >= 110 && mark.bottom <= 370;
  };
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == m_window.id; }, kWaitMs)) << "the window has no keyboard";
  Click(kSettingsTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({100, 150, 300, 188}) > 20; }, kWaitMs)) << "no settings page";
  ASSERT_TRUE(TabTo(kLanguage)) << "Tab never reached the language box";

  // From the language box on, until the mark leaves the page.
  std::string visits = "c";
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Tab)) << "Tab did not move the mark after " << visits;
    const std::optional<ClientBox> mark = MarkBox();
    ASSERT_TRUE(mark.has_value());
    if (inColumn(*mark)) {
      visits += 'c';
    } else if (inBox(*mark)) {
      visits += 'b';
    } else {
      break;
    }
  }
  // Language, start at login, scale, reset keys, restore defaults and
  // software update; then the box's two switches and its port.
  EXPECT_EQ(visits, "ccccccbbb");
}

// The light page has the mode's parameters in one column under the picture
// and the colour editor (or the music settings) in a second one beside it:
// Tab goes down the first column whole, then the second, each in reading
// order, and Shift+Tab goes back the same way.
TEST_F(KeyboardJourney, TheLightPageIsTabbedColumnByColumn) {
  struct Mode {
    const char* name;
    int row;
    size_t parameters;  // stops in the first column
    size_t editor;      // at least these in the second
  };
  // Per-key: brightness, scheme and Apply; the colour, the wheel, the
  // three sliders with their fields and the swatches.
  const Mode modes[] = {{"custom", kCustomRow, 3, 9}};
  constexpr int kColumnsTop = 455, kSecondColumn = 690;
  const auto underPicture = [](const ClientBox& mark) { return mark.top >= kColumnsTop && mark.left >= 280; };
  const auto column = [](const ClientBox& mark) { return (mark.left + mark.right) / 2 < kSecondColumn ? 'p' : 'e'; };
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == m_window.id; }, kWaitMs)) << "the window has no keyboard";
  Click(kLightTab);
  ASSERT_TRUE(WaitUntil([&] { return CountBright({125, 100, 260, 130}) > 20; }, kWaitMs)) << "no light page";
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    Click(ModeRow(mode.row));
    ASSERT_TRUE(WaitForPixel(ModeRow(mode.row), kSelectedRow));
    ASSERT_TRUE(WaitUntil([] { return ShownWindows("WaitDlg").empty(); }, kWaitMs));
    ASSERT_TRUE(TabTo(ModeRow(mode.row))) << "Tab never reached the mode list";
    for (int i = 0; i < 5; ++i) {
      const std::optional<ClientBox> mark = MarkBox();
      if (mark && underPicture(*mark)) break;
      ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Tab));
    }
    // Forward through both columns, then back from the control after them.
    std::vector<ClientBox> forward, backward;
    for (std::optional<ClientBox> mark = MarkBox(); mark && underPicture(*mark) && forward.size() < 40;
         mark = MarkBox()) {
      forward.push_back(*mark);
      ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Tab)) << "Tab did not move the mark";
    }
    ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Tab, true));
    for (std::optional<ClientBox> mark = MarkBox(); mark && underPicture(*mark) && backward.size() < 40;
         mark = MarkBox()) {
      backward.push_back(*mark);
      ASSERT_TRUE(PressAndSeeMarkMove(VirtualKey::Tab, true)) << "Shift+Tab did not move the mark";
    }

    std::string visits;
    for (const ClientBox& mark : forward) visits += column(mark);
    EXPECT_EQ(visits, std::string(mode.parameters, 'p') + std::string(visits.size() - mode.parameters, 'e'));
    EXPECT_GE(visits.size(), mode.parameters + mode.editor) << visits;
    // Within a column each stop is below the one before, or beside it to
    // its right.
    for (size_t i = 1; i < forward.size(); ++i) {
      const ClientBox& a = forward[i - 1];
      const ClientBox& b = forward[i];
      if (column(a) != column(b)) continue;
      const bool below = b.top >= (a.top + a.bottom) / 2;
      const bool beside = b.left > a.left && b.top < a.bottom && a.top < b.bottom;
      EXPECT_TRUE(below || beside) << "stop " << i << " (" << b.left << "," << b.top << ") after (" << a.left << ","
                                   << a.top << ") in " << visits;
    }
    ASSERT_EQ(backward.size(), forward.size()) << visits;
    for (size_t i = 0; i < forward.size(); ++i) {
      EXPECT_TRUE(SameBox(backward[backward.size() - 1 - i], forward[i])) << "Shift+Tab left out stop " << i;
    }
  }
}
