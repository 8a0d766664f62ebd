// A user right-clicks a row of the profile list or the macro list and the
// menu closes again (or none comes): the marked row is still the one the
// page shows and works on, so Delete and the event list change what the
// user sees marked, and nothing of another profile or macro; the light
// mode list keeps the mode in force marked.
#include <fstream>
#include <nlohmann/json.hpp>

#include "AcceptanceTest.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"

using namespace screen_map;

namespace {

constexpr ClientPoint kDeleteProfile{160, 75};
constexpr ClientPoint kDeleteMacro{525, 169};
constexpr ClientPoint kDeleteEvent{1128, 130};
constexpr ClientPoint FirstEvent() { return {985, 200}; }

// A macro file as the macro page exports it: each key pressed and released.
std::string MacroFile(const std::string& name, const std::string& keys) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo name=\"" + name +
                     "\" times=\"1\" type=\"2\" delaytime=\"10\"/>\r\n<macroitems>\r\n";
  for (const char key : keys) {
    for (const int type : {2, 3}) {
      text += "<item desc=\"" + std::string(1, key) + "\" type=\"" + std::to_string(type) + "\" value=\"" +
              std::to_string(static_cast<int>(key)) + "\" delay_time=\"0\"/>\r\n";
    }
  }
  return text + "</macroitems>\r\n</macro>\r\n";
}

}  // namespace

class RightClickJourney : public AcceptanceTest {
 protected:
  std::vector<std::string> ProfileNames() {
    std::vector<std::string> names;
    const auto listed = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
    if (listed.is_array()) {
      for (const auto& item : listed) names.push_back(item.value("name", ""));
    }
    return names;
  }
  // Two macros in the store, "hi" (H and I) and "q" (Q); the program
  // started on the macro page, which marks "hi" and shows its four events.
  void StartWithTwoMacros() {
    std::ofstream(Path("home/hi.xml"), std::ios::binary) << MacroFile("hi", "HI");
    std::ofstream(Path("home/q.xml"), std::ios::binary) << MacroFile("q", "Q");
    for (const char* file : {"home/hi.xml", "home/q.xml"}) {
      int exitCode = -1;
      RunCtl({"macros", "import", Path(file)}, &exitCode);
      ASSERT_EQ(exitCode, 0) << file;
    }
    ASSERT_EQ(StoredEvents(1), kHi);
    ASSERT_EQ(StoredEvents(2), kQ);
    ASSERT_TRUE(StartProgram());
    Click(kMacrosTab);
    ASSERT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow));
    ASSERT_TRUE(WaitUntil([&] { return CountBright(EventRowText(3)) > 20; }, kWaitMs)) << "no events shown";
  }
  const std::vector<int> kHi{'H', 'H', 'I', 'I'};
  const std::vector<int> kQ{'Q', 'Q'};

  // The key values of a macro's stored events, as kestrelctl reads them.
  std::vector<int> StoredEvents(int macro) {
    std::vector<int> values;
    const auto shown = nlohmann::json::parse(RunCtl({"macros", "show", std::to_string(macro), "--json"}), nullptr,
                                             false);
    if (shown.is_object() && shown.contains("events")) {
      for (const auto& event : shown["events"]) values.push_back(event.value("value", 0));
    }
    return values;
  }
};

TEST_F(RightClickJourney, TheProfileMenuLeavesTheCurrentProfileMarkedAndDeleteTakesThatOne) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow)) << "the current profile is not marked";

  // The menu of the second row, closed with Escape: nothing was switched,
  // so the current profile is the marked one again.
  Click(ProfileRow(1), 3);
  ASSERT_TRUE(WaitUntil([] { return !ShownWindows("Menu Window").empty(); }, kWaitMs)) << "no menu";
  Type(VirtualKey::Escape);
  ASSERT_TRUE(WaitUntil([] { return ShownWindows("Menu Window").empty(); }, kWaitMs)) << "the menu stayed";
  EXPECT_TRUE(WaitForPixel(ProfileRow(0), kSelectedRow)) << "the current profile lost its mark";
  EXPECT_EQ(StoredCurrentProfile(), 1);

  // "Delete the selected profile?" deletes the marked one.
  Click(kDeleteProfile);
  ASSERT_TRUE(ClickInWindow("MessageBox", kMessageBoxYes));
  EXPECT_TRUE(WaitUntil([&] { return ProfileNames().size() == 2; }, kWaitMs));
  EXPECT_EQ(ProfileNames(), (std::vector<std::string>{"Profile 2", "Profile 3"}));
}

TEST_F(RightClickJourney, ARightClickedMacroIsNotTheOneTheShownEventsAreStoredInto) {
  ASSERT_NO_FATAL_FAILURE(StartWithTwoMacros());
  // A right click on "q" (no copy made, so no menu) leaves "hi" marked, and
  // deleting a shown event changes "hi" alone.
  Click(MacroRow(1), 3);
  EXPECT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow)) << "the shown macro lost its mark";
  Click(FirstEvent());
  Click(kDeleteEvent);
  EXPECT_TRUE(WaitUntil([&] { return StoredEvents(1).size() == 3; }, kWaitMs)) << "no event of \"hi\" was deleted";
  EXPECT_EQ(StoredEvents(2), kQ) << "the events of \"hi\" were stored into \"q\"";
}

TEST_F(RightClickJourney, AfterADeleteTheMarkedMacroShowsItsEvents) {
  ASSERT_NO_FATAL_FAILURE(StartWithTwoMacros());
  Click(MacroRow(1));
  ASSERT_TRUE(WaitForPixel(MacroRow(1), kSelectedRow));
  ASSERT_TRUE(WaitUntil([&] { return CountBright(EventRowText(2)) == 0; }, kWaitMs)) << "\"q\" is not shown";
  // Deleting "q" marks "hi" and shows its events: it must not look empty,
  // or a recording made into it would replace what it holds unseen.
  Click(kDeleteMacro);
  ASSERT_TRUE(WaitUntil([&] { return StoredEvents(2).empty(); }, kWaitMs)) << "\"q\" was not deleted";
  EXPECT_TRUE(WaitForPixel(MacroRow(0), kSelectedRow));
  EXPECT_TRUE(WaitUntil([&] { return CountBright(EventRowText(3)) > 20; }, kWaitMs))
      << "the marked macro's events are not shown";
  EXPECT_EQ(StoredEvents(1), kHi);
}

// A right click on another light mode switches nothing: once the pointer
// has left the list, the mode in force is the marked one, not the row that
// was right-clicked.
TEST_F(RightClickJourney, TheLightModeListKeepsTheModeInForceMarked) {
  ASSERT_TRUE(StartProgram());
  Click(kLightTab);
  Click(ModeRow(kStaticRow));
  ASSERT_TRUE(WaitForPixel(ModeRow(kStaticRow), kSelectedRow)) << "Static is not marked";
  ASSERT_TRUE(WaitForState([](const nlohmann::json& s) { return s.contains("light") && s["light"]["mode"] == 1; }))
      << State().dump();

  // The row under the pointer is filled too: once Custom shows it, the
  // window takes the pointer again after the switch to Static.
  const auto pointAt = [&](ClientPoint p) {
    platform::SynthesizeMouseMove(m_window.x + ToScreen(p.x), m_window.y + ToScreen(p.y));
  };
  pointAt(ModeRow(kCustomRow));
  ASSERT_TRUE(WaitForPixel(ModeRow(kCustomRow), kSelectedRow)) << "the window takes no pointer";
  Click(ModeRow(kCustomRow), 3);
  pointAt({700, 40});
  EXPECT_TRUE(WaitForPixelGone(ModeRow(kCustomRow), kSelectedRow)) << "the right-clicked mode kept the mark";
  EXPECT_TRUE(WaitForPixel(ModeRow(kStaticRow), kSelectedRow)) << "the mode in force lost its mark";
  EXPECT_EQ(State()["light"]["mode"], 1) << "a right click changed the mode";
}
