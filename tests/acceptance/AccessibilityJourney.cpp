// A user who cannot see the screen runs the program with a screen reader:
// a client nobody here wrote (pyatspi) finds the window on the desktop's
// accessibility bus and works it without pointer or keys, and what it does
// reaches the keyboard and the store.
#include "AcceptanceTest.h"
#include "AccessibilityDesktop.h"
#include "platform/VirtualKeys.h"

namespace {
constexpr char kProgram[] = "Kestrel";

// F5's slot in the decoded key map, and its entry once it plays or pauses.
constexpr const char* kSlotOfF5 = "6";
const nlohmann::json kPlayPause = nlohmann::json::array({233, 32});

bool F5PlaysAndPauses(const nlohmann::json& state) {
  return state.contains("key_map") && state["key_map"].contains(kSlotOfF5) && state["key_map"][kSlotOfF5] == kPlayPause;
}
}  // namespace

class AccessibilityJourney : public AcceptanceTest {
 protected:
  void SetUp() override {
    AcceptanceTest::SetUp();
    if (IsSkipped()) return;
    const std::string missing = AccessibilityDesktop::Missing();
    ASSERT_TRUE(missing.empty()) << "the accessibility journey needs " << missing;
    ASSERT_TRUE(m_desktop.Start(Path("logs/a11y"))) << "the accessibility bus did not start";
    for (const auto& [name, value] : m_desktop.Environment()) m_extraEnvironment[name] = value;
  }

  // Runs the client; fails the test with what it said when it did not succeed.
  std::string Ask(const std::vector<std::string>& arguments) {
    const auto result = m_desktop.Client(kProgram, arguments);
    EXPECT_EQ(result.exitCode, 0) << "client " << ::testing::PrintToString(arguments) << ": " << result.output;
    return result.output;
  }

  nlohmann::json StoredProfiles() {
    return nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
  }

  AccessibilityDesktop m_desktop;
};

TEST_F(AccessibilityJourney, AScreenReaderUserSetsUpTheKeyboard) {
  ASSERT_TRUE(m_desktop.SetEnabled(true));
  ASSERT_TRUE(StartProgram());

  // The home page says the keyboard is there.
  Ask({"select", "page tab list", "", "Home"});
  Ask({"has", "Keyboard connected"});

  // On the keys page F5 is found in the picture by its name, chosen, and
  // given a media function from the function list.
  Ask({"select", "page tab list", "", "Keys"});
  ASSERT_FALSE(F5PlaysAndPauses(State()));
  Ask({"select", "table", "", "F5"});
  Ask({"action", "list item", "Play / Pause"});
  ASSERT_TRUE(WaitForState(F5PlaysAndPauses)) << State().dump();
  // The key now says what it does.
  std::string said;
  EXPECT_TRUE(WaitUntil([&] { return (said = Ask({"cell", "F5"})).find("F5: Play / Pause") != std::string::npos; },
                        kWaitMs))
      << said;

  // A profile is renamed through the text interface of its row.
  Ask({"action", "list item", "Profile 2"});
  Ask({"action", "push button", "Rename"});
  Ask({"text", "entry", "Profile 2", "Quiet"});
  EXPECT_TRUE(WaitUntil(
      [&] {
        const nlohmann::json profiles = StoredProfiles();
        return profiles.is_array() && profiles.size() > 1 && profiles[1].value("stored_name", "") == "Quiet";
      },
      kWaitMs))
      << StoredProfiles().dump();

  // Breathing is chosen from the mode list and the brightness set to 2.
  Ask({"select", "page tab list", "", "Lighting"});
  Ask({"action", "list item", "Breathing"});
  Ask({"value", "slider", "Brightness", "2"});
  EXPECT_TRUE(WaitForState([](const nlohmann::json& s) {
    return s.contains("light") && s["light"]["mode"] == 2 && s["light"]["brightness"] == 2;
  })) << State().dump();
}

namespace {
// One language at one desktop scale.
struct SpokenDesktop {
  const char* name;
  const char* locale;
  const char* gdkScale;
  // The scale the window takes: 2 does not fit the test screen, so the
  // largest quarter step that does (WindowFitJourney).
  double scale;
  const char* homeTab;
  const char* lightTab;
  const char* connected;
  const char* notConnected;
};
const SpokenDesktop kSpokenDesktops[] = {
    {"EnglishScale1", "en_US.UTF-8", "1", 1.0, "Home", "Lighting", "Keyboard connected", "No keyboard connected"},
    {"TurkishScale1", "tr_TR.UTF-8", "1", 1.0, "Ana Sayfa", "Işıklar", "Klavye bağlı", "Bağlı klavye yok"},
    {"EnglishScale2", "en_US.UTF-8", "2", 1.5, "Home", "Lighting", "Keyboard connected", "No keyboard connected"},
    {"TurkishScale2", "tr_TR.UTF-8", "2", 1.5, "Ana Sayfa", "Işıklar", "Klavye bağlı", "Bağlı klavye yok"},
};

int CountLines(const std::string& text, const std::string& start) {
  int count = 0;
  for (size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size()) {
    if (at == 0 || text[at - 1] == '\n') ++count;
  }
  return count;
}
}  // namespace

class AccessibilityEvents : public AccessibilityJourney, public ::testing::WithParamInterface<SpokenDesktop> {};

// A screen reader hears the focus move with Tab, a page switch as one
// change of the window's children, and the keyboard going and coming as
// announcements, in the language the window shows; the window's extents
// are where the window is on the screen at the desktop's scale.
TEST_P(AccessibilityEvents, AScreenReaderHearsWhatHappens) {
  const SpokenDesktop& desktop = GetParam();
  m_extraEnvironment["LANG"] = desktop.locale;
  m_extraEnvironment["GDK_SCALE"] = desktop.gdkScale;
  m_scale = desktop.scale;
  ASSERT_TRUE(m_desktop.SetEnabled(true));
  ASSERT_TRUE(StartProgram());

  const std::string extents = Ask({"extents", "frame", "Kestrel"});
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(extents.c_str(), "%d %d %d %d", &x, &y, &width, &height), 4) << extents;
  EXPECT_EQ(x, m_window.x);
  EXPECT_EQ(y, m_window.y);
  EXPECT_EQ(width, m_window.width);
  EXPECT_EQ(height, m_window.height);
  // A tab lies inside the window, as large as the scale makes it.
  const std::string tab = Ask({"extents", "page tab", desktop.homeTab});
  int tabX = 0, tabY = 0, tabWidth = 0, tabHeight = 0;
  ASSERT_EQ(std::sscanf(tab.c_str(), "%d %d %d %d", &tabX, &tabY, &tabWidth, &tabHeight), 4) << tab;
  EXPECT_GE(tabX, x);
  EXPECT_GE(tabY, y);
  EXPECT_LE(tabX + tabWidth, x + width);
  EXPECT_LE(tabY + tabHeight, y + height);

  ASSERT_TRUE(m_desktop.StartListening(kProgram,
                                       {"focus:", "object:children-changed", "object:announcement",
                                        "object:selection-changed"},
                                       30));
  // Tab moves the keyboard focus: the reader hears where it went.
  Type(VirtualKey::Tab);
  EXPECT_TRUE(WaitUntil([&] { return CountLines(m_desktop.Heard(), "focus:") >= 1; }, kWaitMs)) << m_desktop.Heard();

  // A page switch: the tab strip's choice and one change of the window's children.
  const int changesBefore = CountLines(m_desktop.Heard(), "object:children-changed");
  Ask({"select", "page tab list", "", desktop.lightTab});
  EXPECT_TRUE(WaitUntil([&] { return CountLines(m_desktop.Heard(), "object:selection-changed") >= 1; }, kWaitMs))
      << m_desktop.Heard();
  EXPECT_TRUE(WaitUntil([&] { return CountLines(m_desktop.Heard(), "object:children-changed") > changesBefore; },
                        kWaitMs))
      << m_desktop.Heard();

  // The keyboard goes and comes back: each is announced in the window's language.
  Plug(false);
  EXPECT_TRUE(WaitUntil([&] { return m_desktop.Heard().find(desktop.notConnected) != std::string::npos; },
                        kDetectionMs + kWaitMs))
      << m_desktop.Heard();
  Plug(true);
  EXPECT_TRUE(WaitUntil([&] { return m_desktop.Heard().find(std::string("|") + desktop.connected) != std::string::npos; },
                        kDetectionMs + kWaitMs))
      << m_desktop.Heard();
  std::printf("heard:\n%s\n", m_desktop.Heard().c_str());
}

INSTANTIATE_TEST_SUITE_P(Desktops, AccessibilityEvents, ::testing::ValuesIn(kSpokenDesktops),
                         [](const ::testing::TestParamInfo<SpokenDesktop>& info) { return std::string(info.param.name); });

// Until the desktop turns accessibility on the program stays off the
// accessibility bus; once it does, a screen reader finds it without a
// restart, and it leaves again when accessibility is turned off.
TEST_F(AccessibilityJourney, TheProgramJoinsOnlyWhileAccessibilityIsOn) {
  ASSERT_TRUE(m_desktop.SetEnabled(false));
  ASSERT_TRUE(StartProgram());
  // Being away can only be seen over a while: two seconds after the window
  // showed, a program that joins at start would long be there.
  Ask({"absent", "2"});
  ASSERT_TRUE(m_desktop.SetEnabled(true));
  Ask({"has", "Keys"});
  ASSERT_TRUE(m_desktop.SetEnabled(false));
  // The registry forgets a program that leaves the bus.
  EXPECT_TRUE(WaitUntil([&] { return m_desktop.Client(kProgram, {"absent", "1"}).exitCode == 0; }, kWaitMs));
}
