// Every way a profile or macro gets a name keeps the list free of twins:
// renames are refused with a message, imports take " - 2", " - 3" ...
// The window and kestrelctl both name through these rules.
#include "StoreFixture.h"
#include "macros/MacroRules.h"
#include "model/NameRules.h"
#include "store/MacroFile.h"
#include "store/ProfileFile.h"
#include "store/ProfileRules.h"

namespace {

constexpr int kMacroAssignment = 3;

class UniqueNamesTest : public StoreTest {
 protected:
  ProfileRules Profiles(int language = 1033) {
    return ProfileRules(m_store, {language, language == 1033 ? L"Profile" : L"Profil"}, {L"bad"});
  }
  MacroRules Macros(int language = 1033) {
    return MacroRules(m_store, {language, language == 1033 ? L"Macro" : L"Makro"}, {L"bad"});
  }
  std::wstring File(const std::wstring& name) const { return m_folder.wstring() + L"/" + name; }
  std::wstring ProfileName(int id) {
    std::wstring name;
    m_store.DbGetProfileName(id, name);
    return name;
  }
  std::wstring MacroName(int id) {
    Macro macro;
    m_store.DbGetMacro(id, macro);
    return macro.name;
  }
};

TEST_F(UniqueNamesTest, RenamesAreRefusedWithTheirMessage) {
  auto profiles = Profiles(1055);
  auto macros = Macros(1055);
  const auto list = profiles.LoadProfiles();  // Profil 1..3
  ASSERT_TRUE(profiles.RenameProfile(list[0].profile, L"Games").Ok());
  const int first = macros.AddMacro().id;      // Makro 1
  const int second = macros.AddMacro(L"Burst").id;
  ASSERT_GT(second, 0);
  const std::wstring tooLong(kMaxNameLength + 1, L'\u011f');
  struct Case {
    const char* what;
    std::function<RuleResult()> rename;
    int textId;
  };
  const Case cases[] = {
      {"profile to a profile's name", [&] { return profiles.RenameProfile(list[1].profile, L"Games"); }, 622},
      {"profile to a name shown as another's", [&] { return profiles.RenameProfile(list[0].profile, L"Profile 3"); },
       622},
      {"profile over the limit", [&] { return profiles.RenameProfile(list[1].profile, tooLong); }, 623},
      {"macro to a macro's name", [&] { return macros.RenameMacro(first, L"Burst"); }, 622},
      {"macro over the limit", [&] { return macros.RenameMacro(first, tooLong); }, 623},
      {"new macro with a taken name", [&] { return macros.AddMacro(L"Burst"); }, 622},
      {"new profile with a taken name", [&] { return profiles.AddProfile(L"Games"); }, 622},
  };
  for (const Case& c : cases) {
    const RuleResult r = c.rename();
    EXPECT_EQ(r.outcome, RuleOutcome::Refused) << c.what;
    EXPECT_EQ(r.textId, c.textId) << c.what;
    EXPECT_EQ(r.titleId, 33) << c.what;
  }
  EXPECT_EQ(ProfileName(list[1].profile), L"Profil 2");
  EXPECT_EQ(ProfileName(list[0].profile), L"Games");
  EXPECT_EQ(MacroName(first), L"Makro 1");
  EXPECT_EQ(profiles.LoadProfiles().size(), 3u);
  // Its own name again, or a name as long as the limit, is fine.
  EXPECT_TRUE(profiles.RenameProfile(list[0].profile, L"Games").Ok());
  EXPECT_TRUE(macros.RenameMacro(first, std::wstring(kMaxNameLength, L'\u011f')).Ok());
}

TEST_F(UniqueNamesTest, ImportsTakeTheNextFreeName) {
  auto profiles = Profiles();
  auto macros = Macros();
  const auto list = profiles.LoadProfiles();
  const int burst = macros.AddMacro(L"Burst").id;
  // A key plays only a macro with key strokes in it.
  std::vector<MacroEvent> strokes = {{0, burst, 2, 0, 65, 10, L"A"}, {0, burst, 3, 1, 65, 0, L"A"}};
  ASSERT_TRUE(m_store.DbAddMacroEvents(strokes));
  m_store.DbSaveKeyAssignment({0, list[0].profile, 0, 0x3A, 58, L"F1", kMacroAssignment, burst, 0, 0, L"Burst"});
  ASSERT_EQ(profiles.Export(File(L"Games.xml"), list[0].profile, L"Games"), ExportResult::Saved);
  ASSERT_EQ(macros.Export(File(L"Burst.xml"), burst), ExportResult::Saved);
  const std::wstring longFile = File(L"A profile exported from another computer.xml");
  ASSERT_EQ(profiles.Export(longFile, list[0].profile, L"x"), ExportResult::Saved);
  // Each profile import brings the file's macro in as a new one, named
  // beside the stored "Burst" macros.
  ASSERT_TRUE(macros.RenameMacro(burst, L"Burst 0").Ok());
  ASSERT_TRUE(macros.AddMacro(L"Burst").Ok());
  // The file's macros are named by the macro list's rules, as the window
  // and the command line name them.
  const auto macroName = [&macros](const std::wstring& wanted) { return macros.ImportedName(wanted); };
  struct Case {
    std::wstring file;
    std::wstring profile;
    std::wstring macro;
  };
  const Case cases[] = {
      {File(L"Games.xml"), L"Games", L"Burst - 2"},
      {File(L"Games.xml"), L"Games - 2", L"Burst - 3"},
      {longFile, L"A profile exported from another", L"Burst - 4"},
      {longFile, L"A profile exported from anot - 2", L"Burst - 5"},
  };
  for (const Case& c : cases) {
    const ProfileImport imported = profiles.Import(c.file, macroName);
    ASSERT_TRUE(imported.imported);
    EXPECT_EQ(ProfileName(imported.profile), c.profile);
    ASSERT_EQ(imported.macros.size(), 1u);
    EXPECT_EQ(MacroName(imported.macros[0].macro_id), c.macro);
    // The key's tip names the macro as stored.
    KeyAssignment plays;
    ASSERT_TRUE(m_store.DbGetKeyAssignment(imported.profile, 0, 0x3A, plays));
    EXPECT_EQ(plays.macro_desc, c.macro);
  }
  for (const wchar_t* expected : {L"Burst - 6", L"Burst - 7"}) {
    const MacroImport imported = macros.Import(File(L"Burst.xml"));
    ASSERT_TRUE(imported.imported);
    EXPECT_EQ(MacroName(imported.macro_id), expected);
    EXPECT_EQ(imported.name, expected);
  }
}

}  // namespace
