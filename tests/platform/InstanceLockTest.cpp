#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "model/OutsideMessages.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::InstanceLock;
using platform::InstanceRequest;

// Collects what the listener thread hands over.
class Received {
 public:
  InstanceLock::RequestHandler Handler() {
    return [this](const InstanceRequest& request) {
      std::scoped_lock lock(m_mutex);
      m_requests.push_back(request);
      m_changed.notify_all();
    };
  }
  std::vector<InstanceRequest> WaitFor(size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_requests.size() >= count; });
    return m_requests;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<InstanceRequest> m_requests;
};

// Leaves a socket file that nobody listens on, as a crashed instance does.
void LeaveStaleSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(std::filesystem::exists(path));
}

class InstanceLockTest : public ::testing::Test {
 protected:
  TempFolder m_temp;
  ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_temp.Path()};
  const std::wstring m_fallback = m_temp.WidePath("data/");
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstEnds) {
  {
    InstanceLock first(L"X", m_fallback);
    EXPECT_TRUE(first.IsFirst());
    EXPECT_TRUE(first.HoldsLock());
    EXPECT_TRUE(std::filesystem::exists(m_temp.Path("X.lock")));
    InstanceLock second(L"X", m_fallback);
    EXPECT_FALSE(second.IsFirst());
    // Another name is another program.
    InstanceLock other(L"Y", m_fallback);
    EXPECT_TRUE(other.IsFirst());
  }
  InstanceLock again(L"X", m_fallback);
  EXPECT_TRUE(again.IsFirst());
}

TEST_F(InstanceLockTest, RequestsReachTheFirstInstanceInOrder) {
  InstanceLock first(L"X", m_fallback);
  Received received;
  ASSERT_TRUE(first.StartListening(received.Handler()));
  const std::vector<InstanceRequest> sent = {
      {InstanceRequest::Kind::ShowWindow, 0, 0},
      {InstanceRequest::Kind::Message, OutsideMessage::SoftwareAction, 17},
      {InstanceRequest::Kind::Message, OutsideMessage::ShutdownRequest, 610},
  };
  for (const auto& request : sent) {
    EXPECT_TRUE(InstanceLock::SendToRunningInstance(L"X", m_fallback, request));
  }
  EXPECT_EQ(received.WaitFor(sent.size()), sent);
}

TEST_F(InstanceLockTest, ChannelRemovedWithTheInstance) {
  {
    InstanceLock first(L"X", m_fallback);
    Received received;
    ASSERT_TRUE(first.StartListening(received.Handler()));
    EXPECT_TRUE(std::filesystem::exists(m_temp.Path("X.sock")));
  }
  EXPECT_FALSE(std::filesystem::exists(m_temp.Path("X.sock")));
}

TEST_F(InstanceLockTest, StaleSocketOfACrashedInstanceIsReplaced) {
  LeaveStaleSocket(m_temp.Path("X.sock"));
  InstanceLock first(L"X", m_fallback);
  ASSERT_TRUE(first.IsFirst());
  Received received;
  ASSERT_TRUE(first.StartListening(received.Handler()));
  EXPECT_TRUE(InstanceLock::SendToRunningInstance(L"X", m_fallback, InstanceRequest{}));
  EXPECT_EQ(received.WaitFor(1).size(), 1u);
}

TEST_F(InstanceLockTest, LongFolderPathsStillCarryTheChannel) {
  // Socket addresses hold 108 bytes; this folder alone is longer.
  const std::string deep = m_temp.Path(std::string(60, 'a') + "/" + std::string(60, 'b'));
  std::filesystem::create_directories(deep);
  std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
  ScopedEnv runtime("XDG_RUNTIME_DIR", deep);
  InstanceLock first(L"X", m_fallback);
  Received received;
  ASSERT_TRUE(first.StartListening(received.Handler()));
  EXPECT_TRUE(InstanceLock::SendToRunningInstance(L"X", m_fallback, InstanceRequest{}));
  EXPECT_EQ(received.WaitFor(1).size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(deep + "/X.sock"));
}

// A runtime folder that others may enter (set to a shared folder by
// mistake or on purpose) could hold their lock or their socket: only a
// private folder of this user is taken, else the fallback, made private.
TEST_F(InstanceLockTest, OnlyAPrivateRuntimeFolderIsUsed) {
  struct Case {
    std::filesystem::perms mode;
    bool used;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {perms::owner_all, true},
      {perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, false},
      {perms::all | perms::sticky_bit, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string shared = m_temp.Path("shared" + std::to_string(n));
    const std::wstring fallback = m_temp.WidePath("data" + std::to_string(n++) + "/");
    SCOPED_TRACE(shared);
    std::filesystem::create_directories(shared);
    std::filesystem::permissions(shared, c.mode);
    ScopedEnv runtime("XDG_RUNTIME_DIR", shared);
    InstanceLock first(L"X", fallback);
    EXPECT_TRUE(first.HoldsLock());
    Received received;
    ASSERT_TRUE(first.StartListening(received.Handler()));
    EXPECT_EQ(std::filesystem::exists(shared + "/X.lock"), c.used);
    EXPECT_EQ(std::filesystem::exists(shared + "/X.sock"), c.used);
    const std::string data(fallback.begin(), fallback.end());
    EXPECT_EQ(std::filesystem::exists(data + "X.lock"), !c.used);
    if (!c.used) {
      EXPECT_EQ(std::filesystem::status(data).permissions() & perms::all, perms::owner_all);
    }
    EXPECT_TRUE(InstanceLock::SendToRunningInstance(L"X", fallback, InstanceRequest{}));
    EXPECT_EQ(received.WaitFor(1).size(), 1u);
  }
}

// A link planted where the lock goes is not followed: no file is made or
// locked where it points.
TEST_F(InstanceLockTest, APlantedLinkIsNotFollowed) {
  const std::string target = m_temp.Path("elsewhere");
  ASSERT_EQ(::symlink(target.c_str(), m_temp.Path("X.lock").c_str()), 0);
  InstanceLock first(L"X", m_fallback);
  EXPECT_FALSE(first.HoldsLock());
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(InstanceLock::IsRunning(L"X", m_fallback));
}

// A client that sends a byte now and then without ever ending its line is
// dropped within the channel's deadline and never keeps the next request
// from being answered.
TEST_F(InstanceLockTest, ASlowClientIsDroppedAndDelaysNobody) {
  InstanceLock first(L"X", m_fallback);
  Received received;
  ASSERT_TRUE(first.StartListening(received.Handler()));
  const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, m_temp.Path("X.sock").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::connect(slow, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::atomic<bool> dropped{false};
  std::thread trickle([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (::send(slow, "s", 1, MSG_NOSIGNAL) != 1) break;
      pollfd fd{slow, POLLIN, 0};
      // The listener answers nothing to a line never ended: readable here
      // means the connection was closed.
      if (::poll(&fd, 1, 300) > 0) break;
    }
    char byte;
    const ssize_t n = ::recv(slow, &byte, 1, MSG_DONTWAIT);
    dropped = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  });
  // While the slow client trickles, others are answered.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(InstanceLock::SendToRunningInstance(L"X", m_fallback, InstanceRequest{}));
  }
  EXPECT_EQ(received.WaitFor(3).size(), 3u);
  trickle.join();
  ::close(slow);
  EXPECT_TRUE(dropped);
}

TEST_F(InstanceLockTest, WithoutRuntimeFolderTheFallbackIsUsed) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  InstanceLock first(L"X", m_fallback);
  EXPECT_TRUE(first.HoldsLock());
  EXPECT_TRUE(std::filesystem::exists(m_temp.Path("data/X.lock")));
}

TEST(InstanceLockRequest, OnlyTheThreeFormsAreAccepted) {
  using Kind = InstanceRequest::Kind;
  struct Case {
    std::string line;
    bool accepted;
    InstanceRequest request;
  };
  const Case cases[] = {
      {"show", true, {Kind::ShowWindow, 0, 0}},
      {"show\r", true, {Kind::ShowWindow, 0, 0}},
      {"1092 42", true, {Kind::Message, 1092, 42}},
      {"1691 610", true, {Kind::Message, 1691, 610}},
      {"16 0", false, {}},  // any other message stays outside
      {"1092", false, {}},
      {"1092 -1", false, {}},
      {"1092 4x", false, {}},
      {"1092  4", false, {}},
      {"1092 99999999999999999999999", false, {}},
      {"SHOW", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    InstanceRequest parsed;
    ASSERT_EQ(InstanceLock::ParseRequest(c.line, parsed), c.accepted) << c.line;
    if (c.accepted) {
      EXPECT_EQ(parsed, c.request) << c.line;
      InstanceRequest again;
      EXPECT_TRUE(InstanceLock::ParseRequest(InstanceLock::FormatRequest(parsed), again));
      EXPECT_EQ(again, parsed);
    }
  }
}

}  // namespace
