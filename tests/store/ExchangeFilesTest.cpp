#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <map>
#include <fstream>
#include <sstream>

#include "StoreTestSupport.h"
#include "app/Language.h"
#include "model/AssignmentType.h"
#include "platform/TextConvert.h"
#include "macros/MacroRules.h"
#include "model/NameRules.h"
#include "store/ImportReport.h"
#include "store/KeyAssignmentRules.h"
#include "store/MacroFile.h"
#include "store/ProfileFile.h"
#include "store/SettingsStore.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ExchangeFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_store.Open(m_folder.WideFolder(), kKeyboard)); }

  std::wstring File(const std::string& name) const { return platform::FromUtf8(m_folder.Folder() + name); }

  // Writes `bytes` to a file of that name in the test folder.
  std::wstring Given(const std::string& name, const std::string& bytes) const {
    WriteBytes(m_folder.Folder() + name, bytes);
    return File(name);
  }

  // The rows of every table an import may touch, to see that nothing moved.
  std::string Counts() {
    return Scalar(m_store, "SELECT (SELECT count(*) FROM t_profile_data) || ' ' || "
                           "(SELECT count(*) FROM t_macro_data) || ' ' || "
                           "(SELECT count(*) FROM t_macrorecord) || ' ' || "
                           "(SELECT count(*) FROM t_key_macro_data) || ' ' || "
                           "(SELECT group_concat(status) FROM t_profile_data)");
  }

  // Profile "Oyun Ş" with two assignments of layer 0 (one playing macro
  // "Burst"), one of layer 1, and a macro of two events.
  int MakeKnownProfile() {
    const int macro = m_store.DbInsertMacro({0, L"Burst", 0, 2, 3, 15});
    std::vector<MacroEvent> events = {{0, macro, 2, 0, 65, 10, L"A"}, {0, macro, 3, 1, 65, 0, L"A"}};
    m_store.DbAddMacroEvents(events);
    const int profile = m_store.DbAddProfile({0, L"Oyun \u015E", L"", 0, 0});
    m_store.DbSaveKeyAssignment({0, profile, 0, 0x04, 4, L"A", 1, 5, 0, 0, L"B"});
    m_store.DbSaveKeyAssignment({0, profile, 0, 0x3A, 58, L"F1", AssignmentType::Macro, macro, 0, 0,
                                 L"Burst & <go>"});
    m_store.DbSaveKeyAssignment({0, profile, 1, 0x05, 5, L"B", 1, 6, 0, 0, L"C"});
    return profile;
  }

  StoreFolder m_folder;
  SettingsStore m_store;
};

TEST_F(ExchangeFiles, ProfileExportIsByteExact) {
  const int profile = MakeKnownProfile();
  ASSERT_EQ(ExportProfile(m_store, File("out.xml"), profile, L"Oyun \u015E"), ExportResult::Saved);
  EXPECT_EQ(ReadBytes(m_folder.Folder() + "out.xml"),
            ReadBytes(KESTREL_SOURCE_DIR "/tests/store/golden/profile_export.xml"));
}

TEST_F(ExchangeFiles, EmptyListsAreWrittenSelfClosing) {
  const int profile = m_store.DbAddProfile({0, L"Empty", L"", 0, 0});
  ASSERT_EQ(ExportProfile(m_store, File("p.xml"), profile, L"Empty"), ExportResult::Saved);
  EXPECT_EQ(ReadBytes(m_folder.Folder() + "p.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"Empty\"/>\r\n"
            "<keyitems/>\r\n</profile>\r\n");
  const int macro = m_store.DbInsertMacro({0, L"Quiet \"one\"", 0, 1, 2, 0});
  ASSERT_EQ(ExportMacro(m_store, File("m.xml"), macro), ExportResult::Saved);
  EXPECT_EQ(ReadBytes(m_folder.Folder() + "m.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n"
            "<macroinfo name=\"Quiet &quot;one&quot;\" times=\"1\" type=\"2\" delaytime=\"0\"/>\r\n"
            "<macroitems/>\r\n</macro>\r\n");
}

TEST_F(ExchangeFiles, ExportWithoutSelectionOrTargetSaysSo) {
  const int macro = m_store.DbAddMacro(L"M");
  EXPECT_EQ(ExportProfile(m_store, File("p.xml"), 0, L""), ExportResult::NothingSelected);
  EXPECT_EQ(ExportMacro(m_store, File("m.xml"), -1), ExportResult::NothingSelected);
  EXPECT_EQ(ExportMacro(m_store, File("m.xml"), macro + 1), ExportResult::ReadFailed);
  EXPECT_EQ(ExportMacro(m_store, File("absent/m.xml"), macro), ExportResult::SaveFailed);
  EXPECT_EQ(FilesIn(m_folder.Folder()), std::vector<std::string>{"db"});
}

TEST_F(ExchangeFiles, ProfileImportMapsMacrosAndKeepsTheFilesAssignments) {
  m_store.DbAddMacro(L"Already here");  // so that the new macro's id differs from the file's
  const int before = m_store.DbAddProfile({0, L"Before", L"", 0, 0});
  m_store.DbSetCurrentProfile(before);
  // Macros before keyitems, an item that assigns nothing and a key given
  // twice.
  const std::wstring path = Given("Gaming.second.xml",
                                  "<profile>\r\n"
                                  "<macroinfo name=\"M\" macro_id=\"7\" times=\"3\" type=\"1\" delaytime=\"4\">"
                                  "<macroitems><item desc=\"X\" type=\"2\" value=\"88\" delay_time=\"5\"/>"
                                  "<item desc=\"X\" type=\"3\" value=\"88\" delay_time=\"6\"/></macroitems>"
                                  "</macroinfo>\r\n"
                                  "<profileinfo name=\"not used\"/>\r\n"
                                  "<keyitems>\r\n"
                                  "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" macro_value=\"7\" macro_desc=\"M\"/>\r\n"
                                  "<item fn_layer=\"0\" key_code=\"7\" macro_type=\"1\" macro_value=\"0\"/>\r\n"
                                  "<item fn_layer=\"0\" key_code=\"8\" macro_type=\"1\" macro_value=\"1\"/>\r\n"
                                  "<item fn_layer=\"0\" key_code=\"8\" macro_type=\"1\" macro_value=\"2\" layout_desc=\"&#65;\"/>\r\n"
                                  "</keyitems>\r\n"
                                  "</profile>\r\n");
  const ProfileImport result = ImportProfile(m_store, path);
  ASSERT_TRUE(result.imported);
  EXPECT_EQ(result.name, L"Gaming");
  ASSERT_EQ(result.macros.size(), 1u);
  const int macro = result.macros[0].macro_id;
  EXPECT_EQ(macro, 2);
  EXPECT_EQ(result.macros[0].name, L"M");
  EXPECT_EQ(m_store.DbGetCurrentProfile(), result.profile);
  std::wstring name;
  ASSERT_TRUE(m_store.DbGetProfileName(result.profile, name));
  EXPECT_EQ(name, L"Gaming");

  Macro stored;
  ASSERT_TRUE(m_store.DbGetMacro(macro, stored));
  EXPECT_EQ(stored.play_times, 3);
  EXPECT_EQ(stored.delay_type, 1);
  EXPECT_EQ(stored.delay_time, 4);
  std::vector<MacroEvent> events;
  ASSERT_EQ(m_store.DbListMacroEvents(macro, events), 2);
  EXPECT_EQ(events[1].record_index, 1);
  EXPECT_EQ(events[1].type, 3);
  EXPECT_EQ(events[1].value, 88);
  EXPECT_EQ(events[1].delay_time, 6);
  EXPECT_EQ(events[1].desc, L"X");

  const std::string id = std::to_string(result.profile);
  EXPECT_EQ(Rows(m_store, "SELECT fn_layer, key_code, macro_type, macro_value, layout_desc FROM t_key_macro_data "
                          "WHERE profile = " + id + " ORDER BY fn_layer, key_code"),
            (std::vector<std::vector<std::string>>{{"0", "4", "3", std::to_string(macro), ""},
                                                   {"0", "8", "1", "1", "A"}}));
}

// A profile shared by someone else plays the macros its author recorded:
// the user's own "Burst" with the same id stays the user's, and the file's
// macro comes in as a new one each time the file is imported.
TEST_F(ExchangeFiles, ASharedProfilePlaysItsOwnMacroNotTheUsers) {
  const int profile = MakeKnownProfile();
  ASSERT_EQ(ExportProfile(m_store, File("Shared.xml"), profile, L"Shared"), ExportResult::Saved);
  // The user's macro of the same name and id holds other keys than the
  // file's.
  std::vector<MacroEvent> other = {{0, 1, 2, 0, 66, 10, L"B"}, {0, 1, 3, 1, 66, 0, L"B"}};
  ASSERT_TRUE(m_store.DbReplaceMacroEvents(1, other));
  MacroRules macros(m_store, {}, {});

  for (const wchar_t* expected : {L"Burst - 2", L"Burst - 3"}) {
    SCOPED_TRACE(platform::ToUtf8(expected));
    ImportNaming naming;
    naming.macroName = [&macros](const std::wstring& wanted) { return macros.ImportedName(wanted); };
    const ProfileImport result = ImportProfile(m_store, File("Shared.xml"), naming);
    ASSERT_TRUE(result.imported);
    ASSERT_EQ(result.macros.size(), 1u);
    EXPECT_EQ(result.macros[0].name, expected);
    const int own = result.macros[0].macro_id;
    EXPECT_NE(own, 1);
    KeyAssignment plays;
    ASSERT_TRUE(m_store.DbGetKeyAssignment(result.profile, 0, 0x3A, plays));
    EXPECT_EQ(plays.macro_value, own);
    EXPECT_EQ(plays.macro_desc, expected);
    std::vector<MacroEvent> events;
    ASSERT_EQ(m_store.DbListMacroEvents(own, events), 2);
    EXPECT_EQ(events[0].value, 65) << "the file's key, not the user's";
  }
  std::vector<MacroEvent> users;
  ASSERT_EQ(m_store.DbListMacroEvents(1, users), 2);
  EXPECT_EQ(users[0].value, 66);
}

TEST_F(ExchangeFiles, MacroPlayedByTwoKeysIsImportedOnce) {
  const int profile = MakeKnownProfile();
  m_store.DbSaveKeyAssignment({0, profile, 0, 0x3B, 59, L"F2", AssignmentType::Macro, 1, 0, 0, L"Burst"});
  ASSERT_EQ(ExportProfile(m_store, File("Two.xml"), profile, L"Two"), ExportResult::Saved);
  ASSERT_NE(ReadBytes(m_folder.Folder() + "Two.xml").find("</macroinfo>\r\n<macroinfo name=\"Burst\""),
            std::string::npos);

  StoreFolder other;
  SettingsStore target;
  ASSERT_TRUE(target.Open(other.WideFolder(), kKeyboard));
  target.DbAddMacro(L"Taken id");
  const ProfileImport result = ImportProfile(target, File("Two.xml"));
  ASSERT_TRUE(result.imported);
  ASSERT_EQ(result.macros.size(), 1u);
  std::vector<Macro> macros;
  EXPECT_EQ(target.DbListMacros(macros), 2);
  std::vector<KeyAssignment> keys;
  ASSERT_EQ(target.DbListKeyAssignments(result.profile, 0, keys), 3);
  EXPECT_EQ(keys[1].macro_value, result.macros[0].macro_id);
  EXPECT_EQ(keys[2].macro_value, result.macros[0].macro_id);
}

TEST_F(ExchangeFiles, UnreadableFilesImportNothing) {
  MakeKnownProfile();
  const std::string counts = Counts();
  struct Case {
    const char* what;
    const char* bytes;  // null: no file at all
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"not well-formed", "<profile><keyitems><item key_code=\"4\" macro_value=\"1\"/></profile>"},
      {"two roots", "<profile/><profile/>"},
      {"profile file given to the macro import", "<profile><macroinfo times=\"1\"/></profile>"},
      {"macro file given to the profile import", "<macro><macroinfo name=\"a\" macro_id=\"1\"/></macro>"},
      {"other root", "<Profile><keyitems/></Profile>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = c.bytes != nullptr ? Given("Bad.xml", c.bytes) : File("Absent.xml");
    const bool macroFile = std::string(c.what).find("macro import") != std::string::npos;
    const bool profileFile = std::string(c.what).find("profile import") != std::string::npos;
    if (!profileFile) {
      EXPECT_FALSE(ImportMacro(m_store, path).imported);
    }
    if (!macroFile) {
      EXPECT_FALSE(ImportProfile(m_store, path).imported);
    }
    EXPECT_EQ(Counts(), counts);
  }
}

TEST_F(ExchangeFiles, ImportThatFailsHalfWayLeavesTheStoreAsItWas) {
  const int profile = MakeKnownProfile();
  m_store.DbSetCurrentProfile(profile);
  ASSERT_EQ(ExportProfile(m_store, File("Half.xml"), profile, L"Half"), ExportResult::Saved);
  const std::string counts = Counts();
  // The second key item (F1) cannot be stored, as on a full disk.
  ASSERT_EQ(m_store.Exec("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data WHEN NEW.key_code = 58 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            0);
  ASSERT_TRUE(m_store.DbRenameMacro(1, L"so that the macro is imported"));
  EXPECT_FALSE(ImportProfile(m_store, File("Half.xml")).imported);
  EXPECT_EQ(Counts(), counts);
  EXPECT_EQ(m_store.DbGetCurrentProfile(), profile);

  ASSERT_EQ(m_store.Exec("CREATE TRIGGER refuse_events BEFORE INSERT ON t_macrorecord WHEN NEW.record_index = 1 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            0);
  const std::wstring macroFile = Given("Two.xml",
                                       "<macro><macroinfo times=\"1\" type=\"1\" delaytime=\"0\"/><macroitems>"
                                       "<item desc=\"a\" type=\"2\" value=\"1\" delay_time=\"0\"/>"
                                       "<item desc=\"a\" type=\"3\" value=\"1\" delay_time=\"0\"/>"
                                       "</macroitems></macro>");
  EXPECT_FALSE(ImportMacro(m_store, macroFile).imported);
  EXPECT_EQ(Counts(), counts);
}

TEST_F(ExchangeFiles, MacroImportIsNamedAfterTheFile) {
  const std::string bytes =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n"
      "<macroinfo name=\"not used\" times=\"3\" type=\"3\" delaytime=\"20\"/>\r\n<macroitems>\r\n"
      "<item desc=\"Ctrl\" type=\"2\" value=\"17\" delay_time=\"7\"/>\r\n"
      "<item desc=\"Ctrl\" type=\"3\" value=\"17\" delay_time=\"8\"/>\r\n"
      "<item desc=\"Wheel\" type=\"1\" value=\"-120\" delay_time=\"0\"/>\r\n"
      "</macroitems>\r\n</macro>\r\n";
  const struct {
    const char* file;
    const wchar_t* name;
  } cases[] = {{"Fire.v2.xml", L"Fire"}, {"no extension", L"no extension"}, {".hidden.xml", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const MacroImport result = ImportMacro(m_store, Given(c.file, bytes));
    ASSERT_TRUE(result.imported);
    EXPECT_EQ(result.name, c.name);
    Macro macro;
    ASSERT_TRUE(m_store.DbGetMacro(result.macro_id, macro));
    EXPECT_EQ(macro.name, c.name);
    EXPECT_EQ(macro.play_times, 3);
    EXPECT_EQ(macro.delay_type, 3);
    EXPECT_EQ(macro.delay_time, 20);
    EXPECT_EQ(macro.link_count, 0);
    std::vector<MacroEvent> events;
    ASSERT_EQ(m_store.DbListMacroEvents(result.macro_id, events), 3);
    EXPECT_EQ(events[2].record_index, 2);
    EXPECT_EQ(events[2].value, -120);
    EXPECT_EQ(events[0].delay_time, 7);
    EXPECT_EQ(events[0].desc, L"Ctrl");
    EXPECT_EQ(m_store.DbCountMacroKeyEvents(result.macro_id), 2);
  }
  // A macro exported and imported again comes back with the same content.
  ASSERT_EQ(ExportMacro(m_store, File("again.xml"), 1), ExportResult::Saved);
  const std::string exported = ReadBytes(m_folder.Folder() + "again.xml");
  EXPECT_NE(exported.find("<macroinfo name=\"Fire\" times=\"3\" type=\"3\" delaytime=\"20\"/>\r\n<macroitems>\r\n"
                          "<item desc=\"Ctrl\" type=\"2\" value=\"17\" delay_time=\"7\"/>\r\n"),
            std::string::npos)
      << exported;
}

// A macro file of `events` key strokes, padded with trailing white space
// (which a parser skips) to `size` bytes when that is larger.
std::string MacroFileText(int events, std::size_t size = 0) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n"
                     "<macroinfo name=\"m\" times=\"1\" type=\"1\" delaytime=\"0\"/>\r\n<macroitems>\r\n";
  for (int i = 0; i < events; ++i) {
    text += "<item desc=\"A\" type=\"" + std::to_string(2 + i % 2) + "\" value=\"65\" delay_time=\"10\"/>\r\n";
  }
  text += "</macroitems>\r\n</macro>\r\n";
  if (text.size() < size) text.append(size - text.size(), ' ');
  return text;
}

// A profile file with one key playing a macro of `events` strokes, padded
// as above.
std::string ProfileFileText(int events, std::size_t size = 0) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"p\"/>\r\n"
                     "<keyitems>\r\n<item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" macro_value=\"7\"/>\r\n"
                     "</keyitems>\r\n<macroinfo name=\"m\" macro_id=\"7\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n"
                     "<macroitems>\r\n";
  for (int i = 0; i < events; ++i) {
    text += "<item desc=\"A\" type=\"" + std::to_string(2 + i % 2) + "\" value=\"65\" delay_time=\"10\"/>\r\n";
  }
  text += "</macroitems>\r\n</macroinfo>\r\n</profile>\r\n";
  if (text.size() < size) text.append(size - text.size(), ' ');
  return text;
}

TEST_F(ExchangeFiles, ImportsOverALimitAreRefusedAndStoreNothing) {
  struct Case {
    const char* name;
    bool profile;
    std::string text;
    ImportLimit limit;  // None: imported
  };
  const Case cases[] = {
      {"macro of 80 events", false, MacroFileText(80), ImportLimit::None},
      {"macro of 81 events", false, MacroFileText(81), ImportLimit::TooManyEvents},
      {"macro file at the size limit", false, MacroFileText(2, kMaxMacroFileBytes), ImportLimit::None},
      {"macro file over the size limit", false, MacroFileText(2, kMaxMacroFileBytes + 1), ImportLimit::FileTooLarge},
      {"profile macro of 80 events", true, ProfileFileText(80), ImportLimit::None},
      {"profile macro of 81 events", true, ProfileFileText(81), ImportLimit::TooManyEvents},
      {"profile file over the size limit", true, ProfileFileText(2, kMaxProfileFileBytes + 1),
       ImportLimit::FileTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Counts();
    const std::wstring path = Given("Limit.xml", c.text);
    bool imported = false;
    ImportLimit limit = ImportLimit::None;
    if (c.profile) {
      const ProfileImport result = ImportProfile(m_store, path);
      imported = result.imported;
      limit = result.limit;
    } else {
      const MacroImport result = ImportMacro(m_store, path);
      imported = result.imported;
      limit = result.limit;
    }
    EXPECT_EQ(limit, c.limit);
    EXPECT_EQ(imported, c.limit == ImportLimit::None);
    if (c.limit != ImportLimit::None) {
      EXPECT_EQ(Counts(), before);
      EXPECT_NE(ImportLimitText(c.limit, c.profile), 0);
    }
  }
  EXPECT_NE(ImportLimitText(ImportLimit::FileTooLarge, true), ImportLimitText(ImportLimit::FileTooLarge, false));
}

// A profile file with `keys` keys that play macros 1.. `keys` and
// `macros` macros of one event each.
std::string ProfileWithMacros(int keys, int macros) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"p\"/>\r\n<keyitems>\r\n";
  for (int key = 0; key < keys; ++key) {
    text += "<item fn_layer=\"0\" key_code=\"" + std::to_string(4 + key) + "\" macro_type=\"3\" macro_value=\"" +
            std::to_string(1 + key) + "\"/>\r\n";
  }
  text += "</keyitems>\r\n";
  for (int macro = 0; macro < macros; ++macro) {
    text += "<macroinfo name=\"m" + std::to_string(macro) + "\" macro_id=\"" + std::to_string(1 + macro) +
            "\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n"
            "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>\r\n</macroitems>\r\n</macroinfo>\r\n";
  }
  return text + "</profile>\r\n";
}

// A file brings the macros its keys play, one for each such key as an
// export writes them and never more than a profile may play: one with
// more is refused before anything is stored, and says how many of each.
TEST_F(ExchangeFiles, AProfileFileBringsNoMoreMacrosThanItsKeysPlay) {
  const struct {
    int keys;
    int macros;
    bool imported;
    int played;  // what the refusal says the keys play
  } cases[] = {
      {1, 1, true, 1},      {2, 2, true, 2},        {1, 2, false, 1},     {0, 1, false, 0},
      {12, 12, true, 12},   {13, 13, false, 12},    {1, 10000, false, 1},
  };
  const auto english = [](int id) {
    return ReadLanguageString(platform::FromUtf8(KESTREL_RUNTIME_DIR "/language/"), 1033, kLanguageSection, id);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " keys, " + std::to_string(c.macros) + " macros");
    const std::string before = Counts();
    const std::wstring path = Given("Macros.xml", ProfileWithMacros(c.keys, c.macros));
    const ProfileImport result = ImportProfile(m_store, path);
    EXPECT_EQ(result.imported, c.imported);
    if (c.imported) {
      EXPECT_EQ(result.macros.size(), static_cast<std::size_t>(c.macros));
      continue;
    }
    EXPECT_EQ(result.limit, ImportLimit::TooManyMacros);
    EXPECT_EQ(result.refusal.brought, c.macros);
    EXPECT_EQ(result.refusal.played, c.played);
    EXPECT_EQ(Counts(), before);
    const std::string message = platform::ToUtf8(ProfileImportMessage(path, result, english, 1033));
    EXPECT_NE(message.find("brings " + std::to_string(c.macros) + " macros"), std::string::npos) << message;
    EXPECT_NE(message.find("at most " + std::to_string(c.played)), std::string::npos) << message;
  }
}

TEST_F(ExchangeFiles, AProfileImportBeyondTwoHundredProfilesIsRefused) {
  const std::wstring path = Given("Full.xml", ProfileFileText(2));
  for (int i = 0; i < 199; ++i) ASSERT_GT(m_store.DbAddProfile({0, L"P" + std::to_wstring(i), L"", 0, 0}), 0);
  const ProfileImport last = ImportProfile(m_store, path);
  EXPECT_TRUE(last.imported) << "the 200th";
  const std::string before = Counts();
  const ProfileImport refused = ImportProfile(m_store, path);
  EXPECT_FALSE(refused.imported);
  EXPECT_EQ(refused.limit, ImportLimit::TooManyProfiles);
  EXPECT_EQ(Counts(), before);
  EXPECT_EQ(Scalar(m_store, "SELECT count(*) FROM t_profile_data"), "200");
}

// A profile file made by hand (or by another program) to get past the
// window's rules is refused whole, naming the first item that breaks one,
// and the store stays as it was.
TEST_F(ExchangeFiles, AProfileFileThatBreaksARuleIsRefusedWhole) {
  const int current = m_store.DbAddProfile({0, L"Mine", L"", 0, 0});
  m_store.DbSetCurrentProfile(current);
  const std::string counts = Counts();
  const auto key = [](int code, int type, int value, int layer = 0) {
    return "<item fn_layer=\"" + std::to_string(layer) + "\" key_code=\"" + std::to_string(code) +
           "\" macro_type=\"" + std::to_string(type) + "\" macro_value=\"" + std::to_string(value) + "\"/>\r\n";
  };
  const auto macro = [](int id, const std::string& attributes, const std::string& events) {
    return "<macroinfo name=\"Fire\" macro_id=\"" + std::to_string(id) + "\" " + attributes + "><macroitems>" +
           events + "</macroitems></macroinfo>\r\n";
  };
  const std::string strokes = "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>"
                              "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"0\"/>";
  const std::string fire = macro(7, "times=\"1\" type=\"1\" delaytime=\"0\"", strokes);
  std::string thirteenMacroKeys, thirteenFunctions;
  for (int code = 0x04; code < 0x04 + 13; ++code) {
    thirteenMacroKeys += key(code, AssignmentType::Macro, 7);
    thirteenFunctions += key(code, AssignmentType::Function, code);
  }
  struct Case {
    const char* what;
    std::string keyItems;
    std::string macros;
    int ruleText;
    int itemText;
    const wchar_t* item;
  };
  const Case cases[] = {
      {"Fn remapped", key(0x04, 2, 5) + key(kFnKeyCode, 2, 4), "", kFnKeyText, kKeyItemText, L"FN"},
      {"13th macro key", thirteenMacroKeys, fire, 363, kKeyItemText, L"M"},
      {"13th function", thirteenFunctions, "", 367, kKeyItemText, L"M"},
      {"key plays a macro the file lacks", key(0x3A, AssignmentType::Macro, 42), fire, kMissingMacroText,
       kKeyItemText, L"F1"},
      {"play count 1000", key(0x3A, AssignmentType::Macro, 7),
       macro(7, "times=\"1000\" type=\"1\" delaytime=\"0\"", strokes), kPlayTimesText, kMacroItemText, L"Fire"},
      {"play count 0", key(0x3A, AssignmentType::Macro, 7), macro(7, "times=\"0\"", strokes), kPlayTimesText,
       kMacroItemText, L"Fire"},
      {"unknown delay type", key(0x3A, AssignmentType::Macro, 7), macro(7, "times=\"1\" type=\"9\"", strokes),
       kDelayText, kMacroItemText, L"Fire"},
      {"event delay of 40 s", key(0x3A, AssignmentType::Macro, 7),
       macro(7, "times=\"1\"", "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"40000\"/>"), kDelayText,
       kMacroItemText, L"Fire"},
      {"macro without key events", key(0x3A, AssignmentType::Macro, 7),
       macro(7, "times=\"1\"", "<item desc=\"wheel\" type=\"1\" value=\"-120\" delay_time=\"0\"/>"), 293,
       kKeyItemText, L"F1"},
      {"another Fn layer", key(0x3A, AssignmentType::Disabled, 1, 1), "", kOtherLayerText, kKeyItemText, L"F1"},
      {"no such key", key(300, AssignmentType::Disabled, 1), "", kNoSuchKeyText, kKeyItemText, L"300"},
      {"unknown function", key(0x3A, 42, 1), "", kUnknownFunctionText, kKeyItemText, L"F1"},
      {"shortcut 16", key(0x3A, AssignmentType::Shortcut, 16), "", kUnknownFunctionText, kKeyItemText, L"F1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path =
        Given("Shared.xml", "<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n" + c.keyItems + "</keyitems>\r\n" +
                                c.macros + "</profile>\r\n");
    const ProfileImport result = ImportProfile(m_store, path);
    EXPECT_FALSE(result.imported);
    EXPECT_EQ(result.refusal.failure, ImportFailure::BrokenRule);
    EXPECT_EQ(result.refusal.ruleText, c.ruleText);
    EXPECT_EQ(result.refusal.itemText, c.itemText);
    EXPECT_EQ(result.refusal.item, c.item);
    EXPECT_EQ(Counts(), counts);
    EXPECT_EQ(m_store.DbGetCurrentProfile(), current);
  }

  // Twelve of each is what a profile may hold: the same file with one
  // key fewer is taken.
  const std::string twelve = thirteenMacroKeys.substr(0, thirteenMacroKeys.rfind("<item"));
  const ProfileImport fits =
      ImportProfile(m_store, Given("Twelve.xml", "<profile><keyitems>" + twelve + "</keyitems>" + fire + "</profile>"));
  ASSERT_TRUE(fits.imported);
  std::vector<KeyAssignment> keys;
  EXPECT_EQ(m_store.DbListKeyAssignments(fits.profile, 0, keys), 12);
}

// A macro file with play options the macro page cannot set is refused.
TEST_F(ExchangeFiles, AMacroFileOutsideThePlayRangesIsRefused) {
  const std::string counts = Counts();
  const std::string strokes = "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>";
  const std::pair<const char*, int> cases[] = {
      {"times=\"1000\"", kPlayTimesText},
      {"times=\"-1\"", kPlayTimesText},
      {"times=\"1\" type=\"4\"", kDelayText},
      {"times=\"1\" type=\"3\" delaytime=\"-5\"", kDelayText},
      {"times=\"1\" type=\"3\" delaytime=\"31001\"", kDelayText},
  };
  for (const auto& [attributes, text] : cases) {
    SCOPED_TRACE(attributes);
    const MacroImport result = ImportMacro(
        m_store, Given("Odd.xml", std::string("<macro><macroinfo ") + attributes + "/><macroitems>" + strokes +
                                      "</macroitems></macro>"));
    EXPECT_FALSE(result.imported);
    EXPECT_EQ(result.refusal.failure, ImportFailure::BrokenRule);
    EXPECT_EQ(result.refusal.ruleText, text);
    EXPECT_EQ(Counts(), counts);
  }
  // Absent options are those of a new macro.
  const MacroImport plain =
      ImportMacro(m_store, Given("Plain.xml", "<macro><macroinfo/><macroitems>" + strokes + "</macroitems></macro>"));
  ASSERT_TRUE(plain.imported);
  Macro stored;
  ASSERT_TRUE(m_store.DbGetMacro(plain.macro_id, stored));
  EXPECT_EQ(stored.play_times, 1);
  EXPECT_EQ(stored.delay_type, 1);
}

// Names from files are text: escapes, line breaks and direction overrides
// do not reach the store, and a name of any length is cut to the limit.
TEST_F(ExchangeFiles, NamesFromFilesAreStoredAsPlainText) {
  const std::string strokes = "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>";
  const std::string evil = "Ev&#27;[2Jil&#10;\xE2\x80\xAE" "exe.txt";  // ESC, LF, U+202E
  const ProfileImport profile = ImportProfile(
      m_store, Given("Bad\x1B]0;x\x07\xE2\x80\xAEname.xml",
                     "<profile><keyitems>" "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" macro_value=\"7\"/>"
                     "</keyitems><macroinfo name=\"" + evil + "\" macro_id=\"7\" times=\"1\"><macroitems>" + strokes +
                         "</macroitems></macroinfo></profile>"));
  ASSERT_TRUE(profile.imported);
  const MacroImport macro = ImportMacro(
      m_store, Given(std::string(250, 'x') + ".xml", "<macro><macroinfo/><macroitems>" + strokes +
                                                               "</macroitems></macro>"));
  ASSERT_TRUE(macro.imported);
  for (const std::string& name : {Scalar(m_store, "SELECT group_concat(name, '|') FROM t_macro_data"),
                                  Scalar(m_store, "SELECT group_concat(name, '|') FROM t_profile_data"),
                                  Scalar(m_store, "SELECT group_concat(macro_desc, '|') FROM t_key_macro_data")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(HasControlCharacter(platform::FromUtf8(name)));
  }
  EXPECT_EQ(profile.macros.at(0).name, L"Ev [2Jil exe.txt");
  EXPECT_EQ(profile.name, L"Bad ]0;x name");
  EXPECT_EQ(macro.name, std::wstring(kMaxNameLength, L'x'));
}

// What cannot be read is refused before reading, each with its reason.
TEST_F(ExchangeFiles, FilesThatCannotBeReadAreRefusedWithTheirReason) {
  const std::string counts = Counts();
  const std::string fifo = m_folder.Path("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string random(4096, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  struct Case {
    const char* what;
    std::wstring path;
    ImportFailure profile;
    ImportFailure macro;
  };
  const Case cases[] = {
      {"named pipe without a writer", platform::FromUtf8(fifo), ImportFailure::NotRegularFile,
       ImportFailure::NotRegularFile},
      {"endless device", L"/dev/zero", ImportFailure::NotRegularFile, ImportFailure::NotRegularFile},
      {"folder", m_folder.WideFolder(), ImportFailure::NotRegularFile, ImportFailure::NotRegularFile},
      {"missing", File("absent.xml"), ImportFailure::Missing, ImportFailure::Missing},
      {"random bytes", Given("random.xml", random), ImportFailure::NotExchangeFile, ImportFailure::NotExchangeFile},
      {"not XML", Given("text.xml", "just some words\n"), ImportFailure::NotExchangeFile,
       ImportFailure::NotExchangeFile},
      {"larger than a profile file may be", Given("huge.xml", std::string(kMaxProfileFileBytes + 1, ' ')),
       ImportFailure::FileTooLarge, ImportFailure::FileTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ImportProfile(m_store, c.path).refusal.failure, c.profile);
    EXPECT_EQ(ImportMacro(m_store, c.path).refusal.failure, c.macro);
    EXPECT_EQ(Counts(), counts);
  }
}

// The message names the file, the item and the rule, in the language's words.
// The keys an import left without their action are counted in the plural
// form of the language the texts speak.
TEST(ImportReport, TheKeysLeftOutAreCountedInTheLanguagesPluralForm) {
  const struct {
    int language;
    int leftOut;
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {1033, 1, L"%s key was left.|%s keys were left.", L"\nOne.\n1 key was left."},
      {1033, 3, L"%s key was left.|%s keys were left.", L"\nOne.\n3 keys were left."},
      {1036, 1, L"%s touche restée.|%s touches restées.", L"\nOne.\n1 touche restée."},
      {1055, 3, L"%s tuş kaldı.", L"\nOne.\n3 tuş kaldı."},
  };
  for (const auto& c : cases) {
    const auto text = [&c](int id) {
      return id == kActionsLeftOutText ? std::wstring(c.text) : id == kProfileAddedText ? L"" : L"One.";
    };
    ProfileImport added;
    added.imported = true;
    added.macros = {{4, L"Fire"}};
    added.leftOut = c.leftOut;
    EXPECT_EQ(ProfileImportMessage(L"Shared.xml", added, text, c.language), c.shown) << c.language;
  }
}

TEST(ImportReport, FailuresNameTheFileTheItemAndTheRule) {
  const auto text = [](int id) {
    switch (id) {
      case kImportFailedText: return std::wstring(L"%s was not imported.");
      case 1207: return std::wstring(L"%s: %s");
      case kKeyItemText: return std::wstring(L"Key %s");
      case kFnKeyText: return std::wstring(L"The Fn key cannot be reassigned.");
      case kProfileAddedText: return std::wstring(L"Profile \"%s\" was added.");
      case kMacrosAddedText: return std::wstring(L"Macros: %s.");
      default: return L"[" + std::to_wstring(id) + L"]";
    }
  };
  ProfileImport refused;
  refused.refusal = {ImportFailure::BrokenRule, kFnKeyText, kKeyItemText, L"FN"};
  EXPECT_EQ(ProfileImportMessage(L"/home/u/Shared.v2.xml", refused, text, 1033),
            L"Shared.v2.xml was not imported.\nKey FN: The Fn key cannot be reassigned.");
  ProfileImport added;
  added.imported = true;
  added.name = L"Shared";
  added.macros = {{4, L"Fire"}, {5, L"Ice %s"}};
  EXPECT_EQ(ProfileImportMessage(L"Shared.xml", added, text, 1033), L"Profile \"Shared\" was added.\nMacros: Fire, Ice %s.");
  MacroImport pipe;
  pipe.refusal.failure = ImportFailure::NotRegularFile;
  EXPECT_EQ(MacroImportMessage(L"/tmp/p\x1B\u202E.xml", pipe, text), L"p\uFFFD\uFFFD.xml was not imported.\n[1202]");
}

TEST(ExchangeText, NumbersAreReadAsDecimal) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"", 0},           {L"12", 12},          {L" \t-7x", -7},        {L"+3", 3},
      {L"abc", 0},        {L"0x1F", 0},         {L"2147483647", INT_MAX}, {L"99999999999", INT_MAX},
      {L"-2147483648", INT_MIN}, {L"-99999999999999999999", INT_MIN}, {L"- 5", 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(ParseDecimal(text), value) << platform::ToUtf8(text);
  }
}

TEST(ExchangeText, NameIsTheFileNameUpToItsFirstDot) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/home/u/Gaming.xml", L"Gaming"},   {L"/home/u/Gaming.second.xml", L"Gaming"},
      {L"/home/u.v/Plain", L"Plain"},       {L"Work.xml", L"Work"},
      {L"/home/u/\u015Eey.xml", L"\u015Eey"}, {L"/home/u/.xml", L""},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(NameFromFileName(path), name) << platform::ToUtf8(path);
  }
}

}  // namespace

// A refused import says once that nothing was imported, in either language:
// the reasons that follow the first line say only why.
TEST(ExchangeText, ARefusalSaysOnceThatTheFileWasNotImported) {
  const std::pair<const char*, std::wstring> languages[] = {{"1033", L"not imported"}, {"1055", L"aktar\u0131lmad\u0131"}};
  const ImportFailure failures[] = {ImportFailure::Missing,         ImportFailure::NotRegularFile,
                                    ImportFailure::Unreadable,      ImportFailure::FileTooLarge,
                                    ImportFailure::NotExchangeFile, ImportFailure::StoreFailed};
  for (const auto& [language, phrase] : languages) {
    std::map<int, std::wstring> texts;
    std::ifstream file(std::string(KESTREL_SOURCE_DIR "/data/language/") + language + ".lan");
    ASSERT_TRUE(file.is_open()) << language;
    for (std::string line; std::getline(file, line);) {
      const size_t at = line.find('=');
      if (at != std::string::npos && at > 0 && std::isdigit(static_cast<unsigned char>(line[0]))) {
        texts[std::atoi(line.c_str())] = platform::FromUtf8(line.substr(at + 1));
      }
    }
    const auto text = [&texts](int id) { return texts.count(id) ? texts.at(id) : std::wstring(); };
    for (const bool profileFile : {true, false}) {
      for (const ImportFailure failure : failures) {
        std::wstring message;
        if (profileFile) {
          ProfileImport refused;
          refused.refusal.failure = failure;
          message = ProfileImportMessage(L"/home/u/big.xml", refused, text, std::atoi(language));
        } else {
          MacroImport refused;
          refused.refusal.failure = failure;
          message = MacroImportMessage(L"/home/u/big.xml", refused, text);
        }
        const size_t first = message.find(phrase);
        EXPECT_NE(first, std::wstring::npos) << language << ": " << platform::ToUtf8(message);
        EXPECT_EQ(message.find(phrase, first + 1), std::wstring::npos) << language << ": " << platform::ToUtf8(message);
      }
    }
  }
}
