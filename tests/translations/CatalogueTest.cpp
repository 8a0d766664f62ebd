#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/lan-po/LanCatalogue.h"
#include "tools/lan-po/PoCatalogue.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShippedLanguages[] = {1033, 1055, 1031, 1036, 3082, 2052};

fs::path LanguageSource(int id) {
  return fs::path(KESTREL_SOURCE_DIR) / "data" / "language" / (std::to_string(id) + ".lan");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct TempFolder {
  fs::path path;
  TempFolder() {
    char pattern[] = "/tmp/kestrel-catalogues.XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Runs `command` through the shell; its exit status, or -1.
int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

const std::string kTool = KESTREL_LAN_PO;

TEST(Catalogues, EveryShippedFileComesBackByteForByteFromItsCatalogue) {
  TempFolder folder;
  for (const int id : kShippedLanguages) {
    const fs::path po = folder.path / (std::to_string(id) + ".po");
    const fs::path back = folder.path / (std::to_string(id) + ".lan");
    ASSERT_EQ(RunShell(kTool + " po " + Quoted(LanguageSource(1033)) + " " + Quoted(LanguageSource(id)) + " > " +
                  Quoted(po)),
              0)
        << id;
    ASSERT_EQ(RunShell(kTool + " lan " + Quoted(po) + " > " + Quoted(back)), 0) << id;
    EXPECT_EQ(ReadBytes(back), ReadBytes(LanguageSource(id))) << id;
  }
}

TEST(Catalogues, MsgfmtChecksTheTemplateAndEveryCatalogue) {
  TempFolder folder;
  const fs::path pot = folder.path / "kestrel.pot";
  ASSERT_EQ(RunShell(kTool + " pot " + Quoted(LanguageSource(1033)) + " > " + Quoted(pot)), 0);
  EXPECT_EQ(RunShell("msgfmt --check -o /dev/null " + Quoted(pot) + " 2>/dev/null"), 0);
  for (const int id : kShippedLanguages) {
    const fs::path po = folder.path / (std::to_string(id) + ".po");
    ASSERT_EQ(RunShell(kTool + " po " + Quoted(LanguageSource(1033)) + " " + Quoted(LanguageSource(id)) + " > " +
                  Quoted(po)),
              0);
    EXPECT_EQ(RunShell("msgfmt --check -o /dev/null " + Quoted(po) + " 2>/dev/null"), 0) << id;
  }
  // The check is a real one: a translation that drops a placeholder of its
  // English text fails it.
  const fs::path broken = folder.path / "broken.po";
  std::ofstream(broken) << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                           "#, c-format\nmsgctxt \"1208\"\nmsgid \"Key %s\"\nmsgstr \"Taste\"\n";
  EXPECT_NE(RunShell("msgfmt --check -o /dev/null " + Quoted(broken) + " 2>/dev/null"), 0);
}

TEST(Catalogues, AnEntryHoldsTheIdTheEnglishTextAndTheTranslation) {
  const lanpo::LanCatalogue english = lanpo::ReadLanCatalogue(
      "; heading\n[KB.DIALOG]\n; Where: the tabs; about 11 characters\n50=Home\n51=Keys\n; Where: a message\n"
      "1208=Key %s\n181=Downloading: {0}%\n");
  const lanpo::LanCatalogue german =
      lanpo::ReadLanCatalogue("; Überschrift\n[KB.DIALOG]\n51=Tasten\n50=Start\n1208=\" Taste %s\"\n");
  const lanpo::PoCatalogue po = lanpo::MakePoCatalogue(english, &german, 1031);
  EXPECT_EQ(lanpo::HeaderField(po, "Language"), "de_DE");
  EXPECT_EQ(lanpo::HeaderField(po, "X-Kestrel-Section"), "KB.DIALOG");
  ASSERT_EQ(po.entries.size(), 4u);
  const struct {
    const char* context;
    const char* id;
    const char* translation;
    const char* note;
    bool cFormat;
  } expected[] = {
      {"51", "Keys", "Tasten", "Where: the tabs; about 11 characters", false},
      {"50", "Home", "Start", "Where: the tabs; about 11 characters", false},
      {"1208", "Key %s", " Taste %s", "Where: a message", true},
      {"181", "Downloading: {0}%", "", "Where: a message", false},
  };
  for (std::size_t i = 0; i < po.entries.size(); ++i) {
    const lanpo::PoEntry& entry = po.entries[i];
    EXPECT_EQ(entry.context, expected[i].context);
    EXPECT_EQ(entry.id, expected[i].id);
    ASSERT_EQ(entry.translations.size(), 1u);
    EXPECT_EQ(entry.translations[0], expected[i].translation);
    ASSERT_EQ(entry.extractedComments.size(), 1u) << entry.context;
    EXPECT_EQ(entry.extractedComments[0], expected[i].note);
    EXPECT_EQ(!entry.flags.empty() && entry.flags[0] == "c-format", expected[i].cFormat) << entry.context;
  }
  // Written and read again, the catalogue gives the German file back, the
  // untranslated text left out and the blank kept by its quotes.
  std::string error;
  const auto read = lanpo::ReadPoCatalogue(lanpo::WritePoCatalogue(po), &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(lanpo::WriteLanCatalogue(lanpo::LanFromPo(*read)),
            "; Überschrift\n[KB.DIALOG]\n51=Tasten\n50=Start\n1208=\" Taste %s\"\n");
}

TEST(Catalogues, TheReaderTakesWhatGettextWritesAndRefusesTheRest) {
  const std::string header = "msgid \"\"\nmsgstr \"\"\n\"X-Kestrel-Section: KB.DIALOG\\n\"\n\n";
  const struct {
    const char* body;
    const char* lan;  // nullptr: refused
  } cases[] = {
      {"msgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Schlie\"\n\"\\\"\\\\en\\\"\"\n", "[KB.DIALOG]\n1=Schlie\"\\en\"\n"},
      {"#, fuzzy\nmsgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Zu\"\n", "[KB.DIALOG]\n"},
      {"#~ msgctxt \"1\"\n#~ msgid \"Close\"\n#~ msgstr \"Zu\"\n", "[KB.DIALOG]\n"},
      {"# eigene Zeile\n#. Where: x\n#: file.cpp:1\nmsgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Zu\"\n",
       "[KB.DIALOG]\n; eigene Zeile\n1=Zu\n"},
      {"msgctxt \"2\"\nmsgid \"%s key\"\nmsgid_plural \"%s keys\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n",
       "[KB.DIALOG]\n2=a\n"},
      {"msgctxt \"1\"\nmsgid \"Close\"\n", nullptr},
      {"msgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Zu\n", nullptr},
      {"msgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Z\\qu\"\n", nullptr},
      {"msgctxt \"1\"\nmsgid \"Close\"\nmsgstr[0] \"Zu\"\n", nullptr},
      {"msgctxt \"1\"\nmsgid \"Close\"\nmsgtext \"Zu\"\n", nullptr},
      {"# c\n\"Zu\"\n", nullptr},
      {"msgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Zu\"\n#, fuzzy\n\"more\"\n", nullptr},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"Zu\"\n", nullptr},
      {"msgid \"a\"\nmsgstr \"Zu\"\nmsgstr[1] \"Zu\"\n", nullptr},
      {"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"Zu\"\n", nullptr},
  };
  // A catalogue msginit made from the template names no section: its texts
  // go to the program's one section.
  std::string error;
  const auto started = lanpo::ReadPoCatalogue(
      "msgid \"\"\nmsgstr \"Language: it\\n\"\n\nmsgctxt \"1\"\nmsgid \"Close\"\nmsgstr \"Chiudi\"\n", &error);
  ASSERT_TRUE(started) << error;
  EXPECT_EQ(lanpo::WriteLanCatalogue(lanpo::LanFromPo(*started)), "[KB.DIALOG]\n1=Chiudi\n");
  for (const auto& c : cases) {
    const auto read = lanpo::ReadPoCatalogue(header + c.body, &error);
    if (c.lan == nullptr) {
      EXPECT_FALSE(read) << c.body;
      EXPECT_NE(error.find("line "), std::string::npos) << c.body;
      continue;
    }
    ASSERT_TRUE(read) << c.body << error;
    EXPECT_EQ(lanpo::WriteLanCatalogue(lanpo::LanFromPo(*read)), c.lan) << c.body;
  }
}

}  // namespace
