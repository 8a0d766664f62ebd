// The login entry: where it is written, what its Exec line says for paths
// that need quoting, and when the session would start it.
#include "platform/Autostart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "platform/TextConvert.h"

namespace {

class AutostartTest : public ::testing::Test {
 protected:
  TempFolder m_temp;
  ScopedEnv m_home{"HOME", m_temp.Path("home")};
  ScopedEnv m_config{"XDG_CONFIG_HOME", m_temp.Path("config")};

  std::string EntryPath() const { return m_temp.Path("config/autostart/Kestrel.desktop"); }
  std::string ExecLine() const {
    const std::string text = ReadTextFile(EntryPath()).value_or("");
    const size_t start = text.find("\nExec=");
    if (start == std::string::npos) return {};
    return text.substr(start + 6, text.find('\n', start + 1) - start - 6);
  }
};

}  // namespace

TEST(AutostartQuoting, ArgumentsAreQuotedAsDesktopEntriesWantThem) {
  const struct {
    std::wstring argument;
    std::wstring quoted;
  } cases[] = {
      {L"/usr/bin/kestrel", L"/usr/bin/kestrel"},
      {L"--hidden", L"--hidden"},
      {L"/opt/My Apps/kestrel", L"\"/opt/My Apps/kestrel\""},
      {L"/home/a\"b/k", L"\"/home/a\\\"b/k\""},
      {L"/x/$HOME/`k`", L"\"/x/\\$HOME/\\`k\\`\""},
      {L"/x\\y", L"\"/x\\\\y\""},
      {L"/100%/k", L"\"/100%%/k\""},
      {L"/home/ü/k", L"\"/home/ü/k\""},
      {L"", L"\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::QuoteExecArgument(c.argument), c.quoted) << platform::ToUtf8(c.argument);
  }
}

TEST_F(AutostartTest, EnablingWritesAnEntryThatStartsTheProgramHidden) {
  EXPECT_FALSE(platform::IsAutostartEnabled(L"Kestrel"));
  ASSERT_TRUE(platform::EnableAutostart(L"Kestrel", L"/opt/My Apps/kestrel", {L"--hidden"}));
  EXPECT_EQ(platform::ToUtf8(platform::AutostartEntryPath(L"Kestrel")), EntryPath());
  EXPECT_TRUE(platform::IsAutostartEnabled(L"Kestrel"));
  const std::string text = ReadTextFile(EntryPath()).value_or("");
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Kestrel\n"), std::string::npos) << text;
  EXPECT_EQ(ExecLine(), "\"/opt/My Apps/kestrel\" --hidden");
  // Enabling again writes the same entry.
  ASSERT_TRUE(platform::EnableAutostart(L"Kestrel", L"/opt/My Apps/kestrel", {L"--hidden"}));
  EXPECT_EQ(ReadTextFile(EntryPath()).value_or(""), text);
  EXPECT_EQ(std::filesystem::status(EntryPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));

  ASSERT_TRUE(platform::DisableAutostart(L"Kestrel"));
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  EXPECT_FALSE(platform::IsAutostartEnabled(L"Kestrel"));
  EXPECT_TRUE(platform::DisableAutostart(L"Kestrel"));
}

TEST_F(AutostartTest, TheFileEscapesBackslashesOnceMore) {
  // The Exec value is a string value of the file: its backslashes are
  // written twice on top of the quoting.
  ASSERT_TRUE(platform::EnableAutostart(L"Kestrel", L"/x\\y/kestrel", {}));
  EXPECT_EQ(ExecLine(), "\"/x\\\\\\\\y/kestrel\"");
}

TEST_F(AutostartTest, AnEntryTheUserSwitchedOffCountsAsOff) {
  const struct {
    const char* line;
    bool enabled;
  } cases[] = {
      {"Hidden=true", false},
      {"X-GNOME-Autostart-enabled=false", false},
      {"Hidden=false", true},
      {"X-GNOME-Autostart-enabled=true", true},
  };
  std::filesystem::create_directories(m_temp.Path("config/autostart"));
  for (const auto& c : cases) {
    WriteTextFile(EntryPath(), std::string("[Desktop Entry]\nType=Application\nExec=kestrel\n") + c.line + "\n");
    EXPECT_EQ(platform::IsAutostartEnabled(L"Kestrel"), c.enabled) << c.line;
  }
}

TEST_F(AutostartTest, ControlCharactersAndAnUnwritableFolderChangeNothing) {
  EXPECT_FALSE(platform::EnableAutostart(L"Kestrel", L"/usr/bin/kes\ntrel", {}));
  EXPECT_FALSE(platform::EnableAutostart(L"Kestrel", L"/usr/bin/kestrel", {L"--a\nb"}));
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  // A file where the folder should be.
  std::filesystem::create_directories(m_temp.Path("config"));
  WriteTextFile(m_temp.Path("config/autostart"), "not a folder");
  EXPECT_FALSE(platform::EnableAutostart(L"Kestrel", L"/usr/bin/kestrel", {L"--hidden"}));
  EXPECT_FALSE(platform::IsAutostartEnabled(L"Kestrel"));
}

TEST_F(AutostartTest, TheRunningProgramIsItsOwnExecutable) {
  const std::wstring exe = platform::ExecutableFile();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(std::filesystem::path(platform::ToUtf8(exe)).filename(), "test_platform");
}
