#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "platform/TextConvert.h"
#include "support/XmlDocument.h"
#include "tests/common/TempFolder.h"

namespace {

std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
  std::string out;
  for (char16_t unit : platform::ToUtf16(text)) {
    const char hi = static_cast<char>(unit >> 8);
    const char lo = static_cast<char>(unit & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

class XmlDocumentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 8-bit fallback follows the locale; a UTF-8 locale means Windows-1252.
    setenv("LC_ALL", "C.UTF-8", 1);
    ASSERT_TRUE(m_temp.IsValid());
    m_folder = m_temp.Root();
  }

  std::wstring Write(const std::string& name, const std::string& bytes) const {
    const auto path = m_folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.wstring();
  }
  std::wstring PathOf(const std::string& name) const { return (m_folder / name).wstring(); }
  std::string Read(const std::wstring& path) const {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder m_temp{"xmldoc"};
  std::filesystem::path m_folder;
};

struct LoadCase {
  const char* what;
  std::string bytes;
  bool loads;
  std::wstring value;       // attribute v of the root element
  std::wstring diagnostic;  // an entry the diagnostics must hold
};

TEST_F(XmlDocumentFile, EncodingsAreDetectedAndConverted) {
  const std::wstring wideText = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a v=\"\u00DC\u20AC\U0001F600\"/>";
  const std::wstring wideValue = L"\u00DC\u20AC\U0001F600";
  const LoadCase cases[] = {
      {"utf-8 mark beats the declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xC3\x9C\"/>", true, L"\u00DC",
       L"<bom encoding=\"UTF-8\"/>"},
      {"utf-16le with mark", "\xFF\xFE" + Utf16Bytes(wideText, false), true, wideValue, L"<bom encoding=\"UTF-16LE\"/>"},
      {"utf-16be with mark", "\xFE\xFF" + Utf16Bytes(wideText, true), true, wideValue, L"<endian_swap/>"},
      {"utf-16le without mark", Utf16Bytes(L"<a v=\"\u00E9\"/>", false), true, L"\u00E9",
       L"<utf16_detection encoding=\"UTF-16LE\"/>"},
      {"utf-16be without mark", Utf16Bytes(L"<a v=\"\u00E9\"/>", true), true, L"\u00E9",
       L"<utf16_detection encoding=\"UTF-16BE\"/>"},
      {"latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a v=\"\xDC\xE9\x80\"/>", true,
       L"\u00DC\u00E9\u0080", L"<converted_to encoding=\"ISO-8859-1\" length=\"57\"/>"},
      {"windows-1252 declared", "<?xml version='1.0' encoding='Windows-1252'?><a v=\"\x80\x9F\"/>", true,
       L"\u20AC\u0178", L""},
      {"shift_jis declared", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a v=\"\x93\xFA\x96\x7B\"/>", true,
       L"\u65E5\u672C", L""},
      {"html meta charset", "<html v=\"\xB1\"><head><meta http-equiv=\"content-type\" "
                            "content=\"text/html; charset=ISO-8859-2\"/></head></html>",
       true, L"\u0105", L""},
      {"unknown name means the 8-bit code page", "<?xml version=\"1.0\" encoding=\"x-bogus\"?><a v=\"\xE9\"/>", true,
       L"\u00E9", L""},
      {"windows-1252 without declaration", "<a v=\"\x80\xE9\x9F caf\xE9\"/>", true, L"\u20AC\u00E9\u0178 caf\u00E9",
       L"<utf8_detection encoding=\"WINDOWS-1252\"/>"},
      {"windows-1252 after a line break", "\r\n<a v=\"\xE9\"/>", true, L"\u00E9", L""},
      {"utf-8 without declaration", "<a v=\"\xC3\x9C\xE2\x82\xAC\"/>", true, L"\u00DC\u20AC",
       L"<utf8_detection encoding=\"UTF-8\"/>"},
      {"utf-16 declared in 8-bit text", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a v=\"\xC3\x9C\"/>", true,
       L"\u00DC", L""},
      {"nul bytes are dropped", std::string("<a\0 v=\"1\"\0/>", 12), true, L"1", L"<nulls_removed count=\"2\"/>"},
      {"odd last byte of utf-16", "\xFF\xFE" + Utf16Bytes(L"<a v=\"1\"/>", false) + "x", true, L"1", L""},
      {"empty file", "", false, L"", L"<read encoding=\"\" length=\"0\"/>"},
      {"declaration only", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", false, L"", L"<no_root_element"},
      {"two roots", "<a v=\"1\"/><b/>", false, L"1", L"<root_has_sibling offset=\"10\"/>"},
      {"stray end tag", "<a v=\"1\"></x></a>", false, L"1", L"<lone_end_tag tagname=\"x\""},
      {"lengths count characters", "<a v=\"\xF0\x9F\x98\x80\"/>", true, L"\U0001F600",
       L"<converted_to encoding=\"UTF-8\" length=\"10\"/>"},
      {"cut after a character beyond ascii", "<a v=\"\xC3\x9C\"><b", false, L"\u00DC",
       L"<unterminated_tag_syntax type=\"start_tag\" offset=\"9\"/>"},
      {"cut after a mark", "\xEF\xBB\xBF<a v=\"\xE2\x82\xAC\"/><", false, L"\u20AC",
       L"<unterminated_tag_syntax type=\"tag\" offset=\"10\"/>"},
      {"cut inside a character", "<a v=\"\xC3\x9C\"/>\xE2\x82", true, L"\u00C3\u0153",
       L"<utf8_detection encoding=\"WINDOWS-1252\"/>"},
      {"declared utf-8 cut inside a character", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"\xC3\x9C\xE2\x82\"/>",
       true, L"\u00DC\uFFFD\uFFFD", L""},
  };
  for (const auto& c : cases) {
    XmlDocument doc;
    EXPECT_EQ(doc.LoadFile(Write("in.xml", c.bytes)), c.loads) << c.what << "\n" << doc.Diagnostics();
    doc.FindElement(L"");
    EXPECT_EQ(doc.GetAttribute(L"v"), c.value) << c.what;
    EXPECT_NE(doc.Diagnostics().find(c.diagnostic), std::wstring::npos) << c.what << "\n" << doc.Diagnostics();
  }
}

// Files are read in blocks of 256 KiB into a buffer sized from the file:
// files of about that size and beyond, with a mark and with NUL bytes far
// from the start, come in whole and decoded.
TEST_F(XmlDocumentFile, FilesLongerThanOneReadComeInWhole) {
  constexpr std::size_t kBlock = 256 * 1024;
  const std::string item = "<i v=\"\xE2\x82\xAC\"/>\n";
  for (const std::size_t size : {kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 7}) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
      for (const bool nul : {false, true}) {
        const std::string tail = "<b v=\"\xC3\x9C\"/></a>";
        std::string body = "<a>";
        while (body.size() + item.size() + tail.size() < size) body += item;
        body.append(size - body.size() - tail.size(), ' ');
        body += tail;
        std::string bytes = mark + body;
        if (nul) bytes.insert(bytes.size() - tail.size(), 1, '\0');
        XmlDocument doc;
        const std::string what = std::to_string(size) + (mark.empty() ? "" : " with mark") + (nul ? " with a NUL" : "");
        ASSERT_TRUE(doc.LoadFile(Write("big.xml", bytes))) << what << "\n" << doc.Diagnostics();
        EXPECT_EQ(doc.GetText(), platform::FromUtf8(body)) << what;
        ASSERT_TRUE(doc.FindElement(L"a") && doc.EnterElement() && doc.FindElement(L"b")) << what;
        EXPECT_EQ(doc.GetAttribute(L"v"), L"\u00DC") << what;
      }
    }
  }
}

TEST_F(XmlDocumentFile, EightBitFallbackFollowsTheLocale) {
  // A locale of its own, so that the test does not depend on what the
  // machine has installed.
  const std::string command = "localedef -i en_US -f ISO-8859-15 '" + (m_folder / "en_US.ISO-8859-15").string() +
                              "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build a locale here";
  setenv("LOCPATH", m_folder.c_str(), 1);
  setenv("LC_ALL", "en_US.ISO-8859-15", 1);
  XmlDocument doc;
  const bool loaded = doc.LoadFile(Write("in.xml", "<a v=\"\xA4\xBD\"/>"));
  const std::wstring value = doc.FindElement(L"a") ? doc.GetAttribute(L"v") : L"";
  const std::wstring diagnostics = doc.Diagnostics();
  unsetenv("LOCPATH");
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(value, L"\u20AC\u0153");  // the euro and oe of Latin-9, not Latin-1's currency sign and one half
  EXPECT_NE(diagnostics.find(L"<utf8_detection encoding=\"ISO-8859-15\"/>"), std::wstring::npos) << diagnostics;
}

TEST_F(XmlDocumentFile, SaveKeepsTheLoadedFormByteForByte) {
  const std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a v=\"\u00DC\U0001F600\"/>\r\n";
  const std::string forms[] = {
      "\xFF\xFE" + Utf16Bytes(text, false),
      "\xFE\xFF" + Utf16Bytes(text, true),
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xC3\x9C\"/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<a v=\"\xDC\xE9\"/>\r\n",
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a v=\"\x93\xFA\x96\x7B\"/>",
      "<a v=\"\xC3\x9C\"/>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<\xC3\xA9 v=\"\xF0\x9F\x98\x80&amp;\xC3\x9C\"><![CDATA[\xE2\x82\xAC<]]></\xC3\xA9>\r\n",
  };
  for (const auto& bytes : forms) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(Write("in.xml", bytes))) << bytes;
    ASSERT_TRUE(doc.SaveFile(PathOf("out.xml"))) << doc.Diagnostics();
    EXPECT_EQ(Read(PathOf("out.xml")), bytes);
  }
}

TEST_F(XmlDocumentFile, UnrepresentableCharactersAreReportedAsLoss) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(Write("in.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>")));
  ASSERT_TRUE(doc.FindElement(L"a"));
  ASSERT_TRUE(doc.SetAttribute(L"v", L"\u00E9\u20AC"));
  ASSERT_TRUE(doc.SaveFile(PathOf("out.xml")));
  EXPECT_EQ(Read(PathOf("out.xml")), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE9?\"/>");
  EXPECT_NE(doc.Diagnostics().find(L"<conversion_loss"), std::wstring::npos);
  EXPECT_EQ(doc.Diagnostics().find(L"<file_error"), std::wstring::npos);
}

TEST_F(XmlDocumentFile, BuiltDocumentIsSavedAsDeclaredWithoutMark) {
  XmlDocument doc;
  doc.SetText(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  ASSERT_TRUE(doc.AddElement(L"a"));
  ASSERT_TRUE(doc.SetAttribute(L"v", L"\u00DC\u20AC"));
  ASSERT_TRUE(doc.SaveFile(PathOf("utf8.xml")));
  EXPECT_EQ(Read(PathOf("utf8.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a v=\"\xC3\x9C\xE2\x82\xAC\"/>\r\n");
  EXPECT_NE(doc.Diagnostics().find(L"<write encoding=\"UTF-8\" length=\"56\"/>"), std::wstring::npos) << doc.Diagnostics();

  doc.SetText(L"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a v=\"\u00DC\"/>");
  ASSERT_TRUE(doc.SaveFile(PathOf("latin1.xml")));
  EXPECT_EQ(Read(PathOf("latin1.xml")), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a v=\"\xDC\"/>");

  doc.SetText(L"<a v=\"\u00DC\"/>");
  ASSERT_TRUE(doc.SaveFile(PathOf("plain.xml")));
  EXPECT_EQ(Read(PathOf("plain.xml")), "<a v=\"\xC3\x9C\"/>");
}

TEST_F(XmlDocumentFile, MacroFileBytes) {
  XmlDocument doc;
  doc.SetText(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  ASSERT_TRUE(doc.AddElement(L"macro"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement(L"macroinfo"));
  ASSERT_TRUE(doc.SetAttribute(L"name", L"M\u00FC"));
  ASSERT_TRUE(doc.SetAttribute(L"times", 1));
  ASSERT_TRUE(doc.SetAttribute(L"type", 0));
  ASSERT_TRUE(doc.SetAttribute(L"delaytime", 10));
  ASSERT_TRUE(doc.AddElement(L"macroitems"));
  ASSERT_TRUE(doc.EnterElement());
  for (int value : {65, 66}) {
    ASSERT_TRUE(doc.AddElement(L"item"));
    ASSERT_TRUE(doc.SetAttribute(L"desc", L"\u20AC"));
    ASSERT_TRUE(doc.SetAttribute(L"type", 1));
    ASSERT_TRUE(doc.SetAttribute(L"value", value));
    ASSERT_TRUE(doc.SetAttribute(L"delay_time", 5));
  }
  ASSERT_TRUE(doc.SaveFile(PathOf("macro.xml")));
  EXPECT_EQ(Read(PathOf("macro.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<macro>\r\n"
            "<macroinfo name=\"M\xC3\xBC\" times=\"1\" type=\"0\" delaytime=\"10\"/>\r\n"
            "<macroitems>\r\n"
            "<item desc=\"\xE2\x82\xAC\" type=\"1\" value=\"65\" delay_time=\"5\"/>\r\n"
            "<item desc=\"\xE2\x82\xAC\" type=\"1\" value=\"66\" delay_time=\"5\"/>\r\n"
            "</macroitems>\r\n"
            "</macro>\r\n");
  XmlDocument reread;
  ASSERT_TRUE(reread.LoadFile(PathOf("macro.xml")));
  ASSERT_TRUE(reread.FindElement(L"macro") && reread.EnterElement() && reread.FindElement(L"macroinfo"));
  EXPECT_EQ(reread.GetAttribute(L"name"), L"M\u00FC");
}

TEST_F(XmlDocumentFile, FileErrorsFailWithTheSystemReason) {
  XmlDocument doc;
  doc.SetText(L"<a/>");
  EXPECT_FALSE(doc.LoadFile(PathOf("missing.xml")));
  EXPECT_EQ(doc.GetText(), L"");
  EXPECT_EQ(doc.Diagnostics(), L"<file_error msg=\"No such file or directory\" n=\"2\"/>");
  EXPECT_FALSE(doc.FindElement(L"a"));

  // A regular file too large for any settings file is refused, not read
  // until the memory runs out.
  ASSERT_EQ(::truncate(platform::ToUtf8(Write("huge.xml", "<a/>")).c_str(), (64LL << 20) + 1), 0);
  EXPECT_FALSE(doc.LoadFile(PathOf("huge.xml")));
  EXPECT_EQ(doc.Diagnostics(), L"<file_error msg=\"File too large\" n=\"27\"/>");
  EXPECT_EQ(doc.GetText(), L"");

  doc.SetText(L"<a/>");
  EXPECT_FALSE(doc.SaveFile(PathOf("no/such/folder.xml")));
  EXPECT_NE(doc.Diagnostics().find(L"<file_error"), std::wstring::npos);
}

// Runs `save` in a child process whose files may grow to `limit` bytes
// only, so that a write fails as on a full disk; returns its exit status.
template <typename Save>
int SaveWithSizeLimit(rlim_t limit, Save save) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::_exit(save() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(XmlDocumentFile, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryBehind) {
  const std::wstring target = Write("keep.xml", "<old/>");
  XmlDocument doc;
  doc.SetText(L"<a v=\"" + std::wstring(4096, L'x') + L"\"/>");
  EXPECT_EQ(SaveWithSizeLimit(1024, [&] {
              const bool saved = doc.SaveFile(target);
              // The reason is the system's: the file grew too large.
              return !saved && doc.Diagnostics().find(L"n=\"27\"") != std::wstring::npos;
            }),
            0);
  EXPECT_EQ(Read(target), "<old/>");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);

  // Saved whole, the new text replaces the old one in place.
  ASSERT_TRUE(doc.SaveFile(target)) << doc.Diagnostics();
  EXPECT_EQ(Read(target).size(), 4096u + 9u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
}

TEST_F(XmlDocumentFile, SavingRefusesAnythingButARegularFileOrANewPathAtOnce) {
  // A named pipe without a reader would block a plain open for ever.
  const std::string fifo = (m_folder / "pipe.xml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::wstring regular = Write("regular.xml", "<old/>");
  const std::string link = (m_folder / "link.xml").string();
  ASSERT_EQ(::symlink(platform::ToUtf8(regular).c_str(), link.c_str()), 0);
  struct Case {
    std::wstring path;
    bool saves;
    std::wstring diagnostic;  // what the diagnostics start with, when it fails
  };
  const Case cases[] = {
      {PathOf("new.xml"), true, L""},
      {regular, true, L""},
      // Through a link the file it names is replaced; the link stays.
      {platform::FromUtf8(link), true, L""},
      {platform::FromUtf8(fifo), false, L"<file_error msg=\"Not a regular file\" n=\"22\"/>"},
      {L"/dev/full", false, L"<file_error msg=\"Not a regular file\" n=\"22\"/>"},
      {L"/dev/null", false, L"<file_error msg=\"Not a regular file\" n=\"22\"/>"},
      {m_folder.wstring(), false, L"<file_error msg=\"Is a directory\" n=\"21\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.path));
    XmlDocument doc;
    doc.SetText(L"<new/>");
    auto save = std::async(std::launch::async, [&] { return doc.SaveFile(c.path); });
    if (save.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the save blocked";
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      save.wait();
      if (reader >= 0) ::close(reader);
      continue;
    }
    EXPECT_EQ(save.get(), c.saves);
    if (c.saves) {
      EXPECT_EQ(Read(c.path), "<new/>");
    } else {
      EXPECT_EQ(doc.Diagnostics().substr(0, c.diagnostic.size()), c.diagnostic);
    }
  }
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // Only the files the cases made are left: no temporary beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 4);
}

TEST_F(XmlDocumentFile, OnlyRegularFilesAreReadAndOthersAreRefusedAtOnce) {
  // A named pipe without a writer would block a plain open for ever.
  const std::string fifo = (m_folder / "pipe.xml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::wstring path;
    bool loads;
    std::wstring diagnostic;  // what the diagnostics start with
  };
  const Case cases[] = {
      {Write("plain.xml", "<a/>"), true, L"<read encoding=\"\" length=\"4\"/>"},
      {platform::FromUtf8(fifo), false, L"<file_error msg=\"Not a regular file\" n=\"22\"/>"},
      {L"/dev/zero", false, L"<file_error msg=\"Not a regular file\" n=\"22\"/>"},
      {L"/dev/null", false, L"<file_error msg=\"Not a regular file\" n=\"22\"/>"},
      {m_folder.wstring(), false, L"<file_error msg=\"Is a directory\" n=\"21\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.path));
    // The load runs on a thread of its own, so that a load that blocks
    // fails the test instead of hanging it; a writer then frees it.
    XmlDocument doc;
    auto load = std::async(std::launch::async, [&] { return doc.LoadFile(c.path); });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the load blocked";
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      load.wait();
      if (writer >= 0) ::close(writer);
      continue;
    }
    EXPECT_EQ(load.get(), c.loads);
    EXPECT_EQ(doc.Diagnostics().substr(0, c.diagnostic.size()), c.diagnostic);
  }
}

}  // namespace
