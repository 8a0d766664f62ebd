// What the macro rules store of the play options and the delays: one option
// changed leaves the others as the store holds them, and every delay that
// reaches the store, typed or imported, is one the keyboard carries.
#include <fstream>
#include <map>

#include "StoreFixture.h"
#include "macros/MacroRules.h"
#include "store/AssignmentDescription.h"
#include "store/KeyAssignmentRules.h"
#include "store/ProfileFile.h"

namespace {

class MacroDelayRulesTest : public StoreTest {
 protected:
  Macro Stored(int id) {
    Macro macro;
    EXPECT_TRUE(m_store.DbGetMacro(id, macro));
    return macro;
  }
  std::vector<int> StoredDelays(int id) {
    std::vector<MacroEvent> events;
    m_store.DbListMacroEvents(id, events);
    std::vector<int> delays;
    for (const MacroEvent& e : events) delays.push_back(e.delay_time);
    return delays;
  }
  std::wstring WriteFile(const std::string& name, const std::string& text) {
    const std::filesystem::path path = m_folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.wstring();
  }

  MacroRules m_macros{m_store, {1033, L"Macro"}, {}};
};

// The page stores only the option the user changed: what another program
// stored meanwhile stays.
TEST_F(MacroDelayRulesTest, OneOptionChangedKeepsTheOthersAsStored) {
  const int id = m_macros.AddMacro().id;
  ASSERT_TRUE(m_macros.SetPlayback(id, 1, DelayType::Fixed, 10).Ok());
  // Another program: no delays, twice.
  ASSERT_TRUE(m_macros.SetPlayback(id, 2, DelayType::None, 10).Ok());
  // The window, still showing "fixed 10", changes the count only.
  ASSERT_TRUE(m_macros.SetPlayTimes(id, 3).Ok());
  EXPECT_EQ(Stored(id).play_times, 3);
  EXPECT_EQ(Stored(id).delay_type, DelayType::None);
  // And the delay choice only.
  ASSERT_TRUE(m_macros.SetDelayChoice(id, DelayType::Fixed, 40).Ok());
  EXPECT_EQ(Stored(id).play_times, 3);
  EXPECT_EQ(Stored(id).delay_type, DelayType::Fixed);
  EXPECT_EQ(Stored(id).delay_time, 40);
  EXPECT_EQ(m_macros.SetPlayTimes(id + 1, 3).outcome, RuleOutcome::NotFound);
  EXPECT_EQ(m_macros.SetDelayChoice(id + 1, DelayType::None, 0).outcome, RuleOutcome::NotFound);
}

TEST_F(MacroDelayRulesTest, TypedDelaysAreStoredAsTheKeyboardCarriesThem) {
  const int id = m_macros.AddMacro().id;
  std::vector<MacroEvent> events(4);
  events[0].type = 2, events[0].delay_time = 200;
  events[1].type = 3, events[1].delay_time = 200;
  events[2].type = 2, events[2].delay_time = 130;
  events[3].type = 3, events[3].delay_time = 130;
  ASSERT_TRUE(m_macros.SaveEvents(id, events, 101).Ok());
  EXPECT_EQ(StoredDelays(id), (std::vector<int>{200, 256, 130, 127}));
  // The fixed delay follows releases: carried too, from the window, the
  // command line and the bus alike (all through these two).
  ASSERT_TRUE(m_macros.SetPlayback(id, 1, DelayType::Fixed, 200).Ok());
  EXPECT_EQ(Stored(id).delay_time, 256);
  ASSERT_TRUE(m_macros.SetDelayChoice(id, DelayType::Fixed, 150).Ok());
  EXPECT_EQ(Stored(id).delay_time, 127);
  // The recorded delays stay stored under every choice.
  ASSERT_TRUE(m_macros.SetDelayChoice(id, DelayType::None, 0).Ok());
  EXPECT_EQ(StoredDelays(id), (std::vector<int>{200, 256, 130, 127}));
}

// A macro file and a profile file written by hand (or by an older program)
// with delays a release cannot carry: stored as the nearest carried ones.
TEST_F(MacroDelayRulesTest, ImportedDelaysAreStoredAsTheKeyboardCarriesThem) {
  const std::string items =
      "<macroitems>"
      "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"200\"/>"
      "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"200\"/>"
      "<item desc=\"B\" type=\"3\" value=\"66\" delay_time=\"400\"/>"
      "</macroitems>";
  const MacroImport macro = m_macros.Import(WriteFile(
      "hand.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><macro><macroinfo name=\"x\" times=\"1\" type=\"3\" "
                  "delaytime=\"140\"/>" + items + "</macro>"));
  ASSERT_TRUE(macro.imported);
  EXPECT_EQ(StoredDelays(macro.macro_id), (std::vector<int>{200, 256, 383}));
  EXPECT_EQ(Stored(macro.macro_id).delay_time, 127);

  const std::wstring profilePath = WriteFile(
      "profile.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><profile><profileinfo name=\"P\"/><keyitems>"
                     "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" macro_value=\"5\"/></keyitems>"
                     "<macroinfo name=\"y\" macro_id=\"5\" times=\"1\" type=\"3\" delaytime=\"200\">" + items +
                         "</macroinfo></profile>");
  const ProfileImport profile = ImportProfile(m_store, profilePath, ImportNaming{});
  ASSERT_TRUE(profile.imported);
  ASSERT_EQ(profile.macros.size(), 1u);
  EXPECT_EQ(StoredDelays(profile.macros[0].macro_id), (std::vector<int>{200, 256, 383}));
  EXPECT_EQ(Stored(profile.macros[0].macro_id).delay_time, 256);
}

// A key's function is named in the language in force, whatever language
// stored its description.
TEST_F(MacroDelayRulesTest, AssignmentsAreNamedInTheLanguageInForce) {
  std::map<int, std::wstring> english;
  const KeyFunctionEntry* mute = nullptr;
  for (const KeyFunctionEntry& entry : KeyFunctionCatalog()) {
    if (entry.commandName == L"mute") mute = &entry;
  }
  ASSERT_NE(mute, nullptr);
  english[mute->descriptionTextId] = L"Mute";
  english[202] = L"Disabled";
  english[220] = L"Left click";
  english[703] = L"Cut";
  const AssignmentNaming naming{[&](int id) { return english.count(id) ? english[id] : std::wstring(); }, 1033,
                                L"Macro"};
  KeyAssignmentRules keys(m_store);
  ASSERT_TRUE(keys.AssignFunction(1, 0x04, mute->code, 0, 0, L"Sessiz").Ok());
  ASSERT_TRUE(keys.AssignFunction(1, 0x05, 0x1E, 0, 0, L"1").Ok());
  ASSERT_TRUE(keys.DisableKey(1, 0x06, L"Devre dışı").Ok());
  ASSERT_TRUE(keys.AssignShortcut(1, 0x07, 3, L"Kes").Ok());
  const int macro = m_macros.AddMacro(L"Makro 4").id;
  std::vector<MacroEvent> events(2);
  events[0].type = 2, events[1].type = 3;
  ASSERT_TRUE(m_macros.SaveEvents(macro, events, 101).Ok());
  ASSERT_TRUE(keys.AssignMacro(1, 0x08, macro, L"Makro 4").Ok());
  ASSERT_TRUE(keys.AssignSoftwareAction(1, 0x09, AssignmentType::TypeText, L"merhaba", L"", L"merhaba").Ok());
  const std::map<int, std::wstring> expected = {{0x04, L"Mute"},      {0x05, L"1"},       {0x06, L"Disabled"},
                                                {0x07, L"Cut"},       {0x08, L"Macro 4"}, {0x09, L"merhaba"}};
  for (const auto& [key, name] : expected) {
    KeyAssignment a;
    ASSERT_TRUE(m_store.DbGetKeyAssignment(1, 0, key, a)) << key;
    EXPECT_EQ(AssignmentDescription(m_store, a, naming), name) << key;
  }
}

}  // namespace
