// What a key action may carry, and what an export writes: values that would
// break a file are refused before they are stored; a value stored before
// the rules held still gives a file this program (and any strict reader)
// reads back; an export asked not to replace keeps what stands at the path,
// never follows a link there, and lands whole through a renamed temporary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "StoreTestSupport.h"
#include "platform/TextConvert.h"
#include "store/ActionRefusal.h"
#include "store/KeyAssignmentRules.h"
#include "store/ProfileFile.h"
#include "store/SettingsStore.h"
#include "support/XmlDocument.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bytes XML forbids in a file: control characters other than tab and
// the line ends, and the encodings of U+FFFE and U+FFFF.
bool HoldsForbiddenBytes(const std::string& bytes) {
  for (unsigned char c : bytes) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return bytes.find("\xEF\xBF\xBE") != std::string::npos || bytes.find("\xEF\xBF\xBF") != std::string::npos;
}

class ExportSafety : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_store.Open(m_folder.WideFolder(), kKeyboard));
    m_profile = m_store.DbAddProfile({0, L"Mine", L"", 0, 0});
    m_store.DbSaveKeyAssignment({0, m_profile, 0, 0x04, 4, L"A", 1, 5, 0, 0, L"B"});
  }
  std::string Path(const std::string& name) const { return m_folder.Folder() + name; }
  ExportResult Export(const std::string& name, XmlDocument::Existing existing, int* error = nullptr) {
    return ExportProfile(m_store, platform::FromUtf8(Path(name)), m_profile, L"Mine", error, existing);
  }
  std::string ActionRows() { return Scalar(m_store, "SELECT count(*) FROM t_key_other_data"); }

  StoreFolder m_folder;
  SettingsStore m_store;
  int m_profile = 0;
};

}  // namespace

TEST_F(ExportSafety, ActionValuesThatBreakFilesAreRefusedAndStoreNothing) {
  KeyAssignmentRules rules(m_store);
  const std::wstring evil = L"a\x01" L"b\x1b[31m\u202e" L"evil";
  struct Case {
    int type;
    std::wstring desc;
    std::wstring param;
    int textId;
  };
  const Case cases[] = {
      {AssignmentType::StartProgram, L"", evil, kActionControlText},
      {AssignmentType::OpenAddress, L"javascript:alert(1)", L"", kActionSchemeText},
      {AssignmentType::OpenAddress, L"file:///etc/passwd", L"", kActionSchemeText},
      {AssignmentType::TypeText, std::wstring(1000000, L'x'), L"", kActionTooLongText},
      {AssignmentType::TypeText, L"two\nlines", L"", kActionControlText},
  };
  const std::string before = ActionRows();
  for (const Case& c : cases) {
    const std::wstring shown = c.desc.empty() ? c.param : c.desc;
    const RuleResult result = rules.AssignSoftwareAction(m_profile, 0x05, c.type, c.desc, c.param, shown);
    EXPECT_EQ(result.outcome, RuleOutcome::Refused) << "case " << (&c - cases);
    EXPECT_EQ(result.textId, c.textId) << "case " << (&c - cases);
    EXPECT_EQ(result.titleId, kActionTitle);
  }
  EXPECT_EQ(ActionRows(), before);
  KeyAssignment key;
  EXPECT_FALSE(rules.Find(m_profile, 0x05, key)) << "the key got nothing";

  const Case accepted[] = {
      {AssignmentType::OpenAddress, L"https://kestrel.org", L"", 0},
      {AssignmentType::OpenAddress, L"mailto:someone@kestrel.org", L"", 0},
      {AssignmentType::StartProgram, L"", L"/usr/bin/true", 0},
      {AssignmentType::TypeText, L"Günaydın", L"", 0},
  };
  for (const Case& c : accepted) {
    const std::wstring shown = c.desc.empty() ? c.param : c.desc;
    EXPECT_TRUE(rules.AssignSoftwareAction(m_profile, 0x05, c.type, c.desc, c.param, shown).Ok())
        << "case " << (&c - accepted);
  }
}

TEST_F(ExportSafety, ValuesStoredBeforeTheRulesStillGiveAFileThatReadsBack) {
  // A store written before the rules held: tips with control, direction
  // and no-characters, as an action's value once became the key's tip.
  const std::wstring tip = L"a\x01" L"b\x1b[31m\u202e" L"evil\ttab\nline\xFFFE";
  m_store.DbSaveKeyAssignment({0, m_profile, 0, 0x05, 5, L"B\x02", 1, 6, 0, 0, tip});
  ASSERT_EQ(Export("old.xml", XmlDocument::Existing::Keep), ExportResult::Saved);
  const std::string bytes = ReadBytes(Path("old.xml"));
  EXPECT_FALSE(HoldsForbiddenBytes(bytes)) << bytes;

  XmlDocument document;
  ASSERT_TRUE(document.LoadFile(platform::FromUtf8(Path("old.xml"))));
  EXPECT_TRUE(document.WellFormed());
  const ProfileImport imported = ImportProfile(m_store, platform::FromUtf8(Path("old.xml")));
  ASSERT_TRUE(imported.imported) << static_cast<int>(imported.refusal.failure);
  KeyAssignment key;
  ASSERT_TRUE(KeyAssignmentRules(m_store).Find(imported.profile, 0x05, key));
  // What XML can hold comes back as it was; what it cannot, as U+FFFD.
  EXPECT_EQ(key.macro_desc, L"a\xFFFD" L"b\xFFFD[31m\u202e" L"evil\ttab\nline\xFFFD");
}

TEST_F(ExportSafety, AnExportThatKeepsRefusesAnythingAtThePath) {
  std::ofstream(Path("there.xml")) << "mine";
  ASSERT_EQ(::symlink(Path("target.txt").c_str(), Path("dangling.xml").c_str()), 0);
  std::ofstream(Path("target.txt")) << "target";
  ASSERT_EQ(::symlink(Path("target.txt").c_str(), Path("link.xml").c_str()), 0);
  for (const char* name : {"there.xml", "dangling.xml", "link.xml"}) {
    int error = 0;
    EXPECT_EQ(Export(name, XmlDocument::Existing::Keep, &error), ExportResult::SaveFailed) << name;
    EXPECT_EQ(error, EEXIST) << name;
  }
  EXPECT_EQ(ReadBytes(Path("there.xml")), "mine");
  EXPECT_EQ(ReadBytes(Path("target.txt")), "target");
  char held[256] = {};
  EXPECT_GT(::readlink(Path("dangling.xml").c_str(), held, sizeof held - 1), 0) << "the link is still a link";
  EXPECT_EQ(Export("new.xml", XmlDocument::Existing::Keep), ExportResult::Saved);
  EXPECT_EQ(ReadBytes(Path("new.xml")).rfind("<?xml", 0), 0u);
  EXPECT_EQ(FilesIn(m_folder.Folder()),
            (std::vector<std::string>{"dangling.xml", "db", "link.xml", "new.xml", "target.txt", "there.xml"}))
      << "no temporary file is left behind";
}

TEST_F(ExportSafety, AnExportThatReplacesTakesAFileButNeverFollowsALink) {
  std::ofstream(Path("there.xml")) << "mine";
  struct stat before {};
  ASSERT_EQ(::stat(Path("there.xml").c_str(), &before), 0);
  ASSERT_EQ(Export("there.xml", XmlDocument::Existing::Replace), ExportResult::Saved);
  EXPECT_EQ(ReadBytes(Path("there.xml")).rfind("<?xml", 0), 0u);
  struct stat after {};
  ASSERT_EQ(::stat(Path("there.xml").c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "written beside it and renamed over it, not rewritten in place";

  std::ofstream(Path("passwd")) << "root:x:0:0";
  ASSERT_EQ(::symlink(Path("passwd").c_str(), Path("link.xml").c_str()), 0);
  int error = 0;
  EXPECT_EQ(Export("link.xml", XmlDocument::Existing::Replace, &error), ExportResult::SaveFailed);
  EXPECT_EQ(error, ELOOP);
  EXPECT_EQ(ReadBytes(Path("passwd")), "root:x:0:0");
  ASSERT_EQ(::mkdir(Path("folder.xml").c_str(), 0755), 0);
  EXPECT_EQ(Export("folder.xml", XmlDocument::Existing::Replace, &error), ExportResult::SaveFailed);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(FilesIn(m_folder.Folder()),
            (std::vector<std::string>{"db", "folder.xml", "link.xml", "passwd", "there.xml"}));
}
