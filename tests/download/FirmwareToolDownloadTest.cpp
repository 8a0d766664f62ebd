#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "TestHttpServer.h"
#include "ZipFixture.h"
#include "app/FirmwareFailureText.h"
#include "app/Language.h"
#include "platform/TextConvert.h"
#include "support/Downloader.h"
#include "support/FirmwareToolDownload.h"
#include "support/Sha256.h"

namespace {

class RecordingHost : public FirmwareToolHost {
 public:
  bool StartTool(const std::wstring& toolPath) override {
    started.push_back(platform::ToUtf8(toolPath));
    return startWorks;
  }
  void EndProgram() override { ++ended; }
  bool ConfirmUncheckedTool(const std::wstring& name, std::uint64_t size) override {
    asked.emplace_back(platform::ToUtf8(name), size);
    return confirm;
  }

  bool startWorks = true;
  bool confirm = true;
  std::vector<std::pair<std::string, std::uint64_t>> asked;
  std::vector<std::string> started;
  int ended = 0;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

FixtureEntry Entry(const std::string& name, const std::string& data) {
  FixtureEntry entry;
  entry.name = name;
  entry.data = data;
  entry.externalAttributes = 0100755u << 16;
  return entry;
}

class FirmwareToolDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::unsetenv("ALL_PROXY");
    ASSERT_TRUE(server.Start());
    temp = folder.Folder() + "temp/";
  }

  FirmwareToolResult Run(const std::string& firmwarePath, const std::wstring& version = L"",
                         const std::string& archiveSha256 = "", const std::string& toolSha256 = "") {
    FirmwareToolRequest request;
    request.archiveSha256 = archiveSha256;
    request.toolSha256 = toolSha256;
    request.firmwareUrl = platform::FromUtf8(server.Url(firmwarePath));
    request.userDataFolder = folder.WideFolder();
    request.versionText = version;
    Downloader downloader;
    return DownloadFirmwareTool(request, downloader, &window, host);
  }

  TempFolder folder;
  TestHttpServer server;
  RecordingTarget window;
  RecordingHost host;
  std::string temp;
};

TEST_F(FirmwareToolDownloadTest, ACompleteArchiveIsExtractedAndItsToolStarted) {
  const std::string tool = NoiseBytes(70000, 41);
  server.Serve("/fw//FirmwareUpdateTool-.zip",
               TestResponse::Ok(BuildZip({Entry("FirmwareUpdateTool-.exe", tool), Entry("data/table.bin", "t")})));
  EXPECT_EQ(Run("/fw"), FirmwareToolResult::ToolStarted);
  EXPECT_EQ(host.started, (std::vector<std::string>{temp + "FirmwareUpdateTool-.exe"}));
  EXPECT_EQ(host.ended, 1);
  EXPECT_EQ(ReadWholeFile(temp + "FirmwareUpdateTool-.exe"), tool);
  EXPECT_EQ(ReadWholeFile(temp + "data/table.bin"), "t");
  EXPECT_FALSE(PathExists(temp + "FirmwareUpdateTool-.zip"));
  EXPECT_EQ(window.Values().back(), 100);
}

TEST_F(FirmwareToolDownloadTest, TheAddressJoinsWithTwoSlashesAndNamesCarryTheVersion) {
  struct Case {
    std::string firmwarePath;
    std::wstring version;
    std::string requested;
    std::string toolName;
  };
  const Case cases[] = {
      {"/fw/", L"", "/fw///FirmwareUpdateTool-.zip", "FirmwareUpdateTool-.exe"},
      {"/fw", L"2.1", "/fw//FirmwareUpdateTool-2.1.zip", "FirmwareUpdateTool-2.1.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    host = RecordingHost();
    server.Serve(c.requested, TestResponse::Ok(BuildZip({Entry(c.toolName, "tool")})));
    EXPECT_EQ(Run(c.firmwarePath, c.version), FirmwareToolResult::ToolStarted);
    EXPECT_EQ(server.Requests().back().rfind("GET " + c.requested + " ", 0), 0u) << server.Requests().back();
    EXPECT_EQ(host.started, (std::vector<std::string>{temp + c.toolName}));
  }
}

TEST_F(FirmwareToolDownloadTest, NothingIsStartedUnlessEverythingWorked) {
  FixtureEntry damagedTool = Entry("FirmwareUpdateTool-.exe", "tool");
  damagedTool.crcOverride = 0xDEADBEEF;
  const std::string good = BuildZip({Entry("FirmwareUpdateTool-.exe", NoiseBytes(50000, 43))});
  server.Serve("/short//FirmwareUpdateTool-.zip", TestResponse::Ok(good).CloseAfter(good.size() / 2));
  server.Serve("/damaged//FirmwareUpdateTool-.zip", TestResponse::Ok(BuildZip({damagedTool})));
  server.Serve("/nozip//FirmwareUpdateTool-.zip", TestResponse::Ok("<html>maintenance</html>"));
  server.Serve("/notool//FirmwareUpdateTool-.zip", TestResponse::Ok(BuildZip({Entry("readme.txt", "r")})));
  struct Case {
    std::string path;
    FirmwareToolResult result;
    bool archiveKept;
  };
  const Case cases[] = {
      {"/missing", FirmwareToolResult::NotDownloaded, false},
      {"/short", FirmwareToolResult::NotDownloaded, false},
      {"/damaged", FirmwareToolResult::NotExtracted, false},
      {"/nozip", FirmwareToolResult::NotExtracted, true},
      {"/notool", FirmwareToolResult::ToolMissing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::filesystem::remove_all(temp);
    // A complete archive from an earlier attempt must not be used instead.
    std::filesystem::create_directories(temp);
    WriteWholeFile(temp + "FirmwareUpdateTool-.zip", good);
    EXPECT_EQ(Run(c.path), c.result);
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(host.ended, 0);
    EXPECT_EQ(PathExists(temp + "FirmwareUpdateTool-.zip"), c.archiveKept);
    // Nothing extracted stays behind when no tool is started.
    EXPECT_FALSE(PathExists(temp + "readme.txt"));
  }
}

// What the user reads after a failed download, in English as shipped.
std::wstring FailureMessage(FirmwareToolResult result) {
  return ReadLanguageString(platform::FromUtf8(KESTREL_SOURCE_DIR "/data/language/"), 1033, kLanguageSection,
                            FirmwareFailureTextId(result));
}

// A hostile or broken server is named for what it did, with what to do
// next, instead of sending the user to check a connection that works.
TEST_F(FirmwareToolDownloadTest, EachRefusedDownloadSaysItsOwnReason) {
  const std::string archive = "/FirmwareUpdateTool-.zip";
  server.Serve("/file/" + archive, TestResponse::Redirect("file:///etc/passwd"));
  server.Serve("/ftp/" + archive, TestResponse::Redirect("ftp://127.0.0.1:" + std::to_string(UnusedPort()) + "/x.zip"));
  server.Serve("/loop/" + archive, TestResponse::Redirect(server.Url("/loop/" + archive)));
  TestResponse huge = TestResponse::Ok("PK").WithoutLength();
  huge.headers.push_back("Content-Length: 2147483648");
  server.Serve("/huge/" + archive, std::move(huge));
  // Four megabytes of zeros deflate to a few kilobytes: far over the
  // extraction's ratio cap, yet a zip without a single damaged byte.
  server.Serve("/bomb/" + archive,
               TestResponse::Ok(BuildZip({Entry("FirmwareUpdateTool-.exe", std::string(4 * 1024 * 1024, '\0'))})));
  const std::wstring notDownloaded =
      L"The firmware update tool could not be downloaded. Check the internet connection and try again.";
  const std::wstring badRedirect = L"The firmware server redirected the download to an address that is not allowed, so "
                                    L"nothing was downloaded. Try again later.";
  struct Case {
    std::string path;
    std::wstring message;
  };
  const Case cases[] = {
      {"/missing", notDownloaded},
      {"/file", badRedirect},
      {"/ftp", badRedirect},
      {"/loop", L"The firmware server redirected the download in a loop and never sent the file. Try again later."},
      {"/huge", L"The firmware server offered a file far too large for an update tool, so it was not downloaded. Try "
                L"again later."},
      {"/bomb", L"The downloaded archive unpacks to far more than an update tool needs, so nothing was unpacked or "
                L"started. Try again later."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::filesystem::remove_all(temp);
    EXPECT_EQ(FailureMessage(Run(c.path)), c.message);
    EXPECT_TRUE(host.started.empty());
    // Whatever the reason, nothing of the attempt stays behind.
    EXPECT_FALSE(PathExists(temp + "FirmwareUpdateTool-.zip"));
    EXPECT_FALSE(PathExists(temp + "FirmwareUpdateTool-.exe"));
  }
}

// With digests in the description the tool runs only when the archive and
// the tool are the ones they name; without any, only after a yes to the
// question that names the tool and its size.
TEST_F(FirmwareToolDownloadTest, TheToolRunsOnlyWhenItsDigestsMatchOrTheUserSaysYes) {
  const std::string tool = NoiseBytes(30000, 47);
  const std::string archive = BuildZip({Entry("FirmwareUpdateTool-.exe", tool)});
  server.Serve("/fw//FirmwareUpdateTool-.zip", TestResponse::Ok(archive));
  const std::string archiveSum = Sha256::OfBytes(archive), toolSum = Sha256::OfBytes(tool);
  const std::string other = Sha256::OfBytes("something else");
  struct Case {
    const char* what;
    std::string archiveSha256, toolSha256;
    bool confirm;
    FirmwareToolResult result;
    bool asked;
  };
  const Case cases[] = {
      {"both match", archiveSum, toolSum, false, FirmwareToolResult::ToolStarted, false},
      {"upper case", Upper(archiveSum), Upper(toolSum), false, FirmwareToolResult::ToolStarted, false},
      {"archive differs", other, toolSum, true, FirmwareToolResult::NotGenuine, false},
      {"tool differs", archiveSum, other, true, FirmwareToolResult::NotGenuine, false},
      {"tool's missing", archiveSum, "", true, FirmwareToolResult::NotGenuine, false},
      {"archive's missing", "", toolSum, true, FirmwareToolResult::NotGenuine, false},
      {"none, yes", "", "", true, FirmwareToolResult::ToolStarted, true},
      {"none, no", "", "", false, FirmwareToolResult::NotConfirmed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(temp);
    host.started.clear();
    host.asked.clear();
    host.ended = 0;
    host.confirm = c.confirm;
    EXPECT_EQ(Run("/fw", L"", c.archiveSha256, c.toolSha256), c.result);
    const bool started = c.result == FirmwareToolResult::ToolStarted;
    EXPECT_EQ(host.started.size(), started ? 1u : 0u);
    EXPECT_EQ(host.ended, started ? 1 : 0);
    using Asked = std::vector<std::pair<std::string, std::uint64_t>>;
    const Asked expected = c.asked ? Asked{{"FirmwareUpdateTool-.exe", tool.size()}} : Asked{};
    EXPECT_EQ(host.asked, expected);
    // A tool that is not started is not left to be started by hand either.
    EXPECT_EQ(PathExists(temp + "FirmwareUpdateTool-.exe"), started);
  }
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256::OfBytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256::OfBytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks, and a length that fills the first block's padding.
  EXPECT_EQ(Sha256::OfBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256::OfBytes(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(FirmwareToolDownloadTest, TheProgramKeepsRunningWhenTheToolDoesNotStart) {
  server.Serve("/fw//FirmwareUpdateTool-.zip", TestResponse::Ok(BuildZip({Entry("FirmwareUpdateTool-.exe", "x")})));
  host.startWorks = false;
  EXPECT_EQ(Run("/fw"), FirmwareToolResult::ToolNotStarted);
  EXPECT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.ended, 0);
}

}  // namespace
