// The firmware download's hand-over between the page and the worker: one
// request at a time, a cancel that comes before the worker reached it, and
// what reaches the UI thread.  The download itself is test_download's.
#include "app/FirmwareUpdate.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/TextConvert.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"

namespace {

// A loopback address where nothing listens: bound, then released.
std::wstring DeadAddress() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return platform::FromUtf8("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/fw");
}

class FirmwareUpdateTest : public ::testing::Test {
 protected:
  FirmwareUpdateTest() {
    FirmwareUpdate::Host host;
    // The posted work runs at once: the test is the UI thread and the worker.
    host.postToUi = [](std::function<void()> work) { work(); };
    host.showProgress = [this](int percent) { progress.push_back(percent); };
    host.finished = [this](const FirmwareUpdate::Outcome& outcome) { outcomes.push_back(outcome); };
    host.endProgram = [this] { ++ended; };
    update = std::make_unique<FirmwareUpdate>(std::move(host));
  }

  FirmwareToolRequest Request() const {
    FirmwareToolRequest request;
    request.firmwareUrl = DeadAddress();
    request.userDataFolder = platform::FromUtf8(folder.Path() + "/");
    return request;
  }

  TempFolder folder;
  std::vector<int> progress;
  std::vector<FirmwareUpdate::Outcome> outcomes;
  int ended = 0;
  std::unique_ptr<FirmwareUpdate> update;
};

}  // namespace

TEST_F(FirmwareUpdateTest, ACancelBeforeTheWorkerRunsItFetchesNothing) {
  ASSERT_TRUE(update->Request(Request()));
  update->Cancel();
  update->Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].cancelled);
  EXPECT_EQ(outcomes[0].result, FirmwareToolResult::NotDownloaded);
  EXPECT_TRUE(progress.empty());
  EXPECT_FALSE(update->IsBusy());
  EXPECT_EQ(ended, 0);
}

TEST_F(FirmwareUpdateTest, AFailedDownloadIsNoCancelAndShowsWhereItGot) {
  ASSERT_TRUE(update->Request(Request()));
  update->Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].cancelled);
  EXPECT_EQ(outcomes[0].result, FirmwareToolResult::NotDownloaded);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(ended, 0);
}

TEST_F(FirmwareUpdateTest, OneRequestAtATimeAndACancelDoesNotOutliveIt) {
  EXPECT_FALSE(update->IsBusy());
  update->Cancel();  // nothing requested: nothing to cancel
  ASSERT_TRUE(update->Request(Request()));
  EXPECT_TRUE(update->IsBusy());
  EXPECT_FALSE(update->Request(Request()));
  update->Cancel();
  update->Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].cancelled);
  // The next request starts afresh: the earlier cancel is not held against it.
  ASSERT_TRUE(update->Request(Request()));
  update->Run();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_FALSE(outcomes[1].cancelled);
  // A run with no request left does nothing.
  update->Run();
  EXPECT_EQ(outcomes.size(), 2u);
}
