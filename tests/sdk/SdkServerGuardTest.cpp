// Whom the server serves and what it lets them do: another user of this
// computer is closed before any reply, also when it opens connections by
// the thousand; the user's own clients are served up to the limit; with no
// descriptor left the server closes what it cannot serve and sleeps; and a
// client keeps a mode in the stored settings only when the user allowed it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/TempFolder.h"
#include "tests/sdk/SdkServerFixtures.h"

namespace {

using namespace std::chrono_literals;

// The user the other-user tests connect as, made when missing.
constexpr const char* kOtherUser = "kestrel-sdk-peer";

bool OtherUserReady() {
  if (::geteuid() != 0) return false;
  if (std::system("command -v runuser >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0) return false;
  const std::string user = kOtherUser;
  return std::system(("id -u " + user + " >/dev/null 2>&1 || useradd --system --no-create-home --shell "
                      "/usr/sbin/nologin " + user + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 15]);
  }
  return text;
}

// A client program any user can run: `connections` connections to the
// port, the request (hex) sent on the first, then what came back on it:
// "answered N" or "closed N" (N bytes before the end).  With more than one
// connection it says "held" once all are open and keeps them until killed.
constexpr const char* kClientScript = R"(
import os, resource, socket, sys, time
port, request, connections = int(sys.argv[1]), bytes.fromhex(sys.argv[2]), int(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
held = []
for _ in range(connections):
    s = socket.create_connection(("127.0.0.1", port))
    held.append(s)
if connections > 1:
    print("held", len(held), os.getpid(), flush=True)
    time.sleep(120)
    sys.exit(0)
s = held[0]
s.sendall(request)
s.settimeout(10)
got = b""
try:
    while True:
        part = s.recv(4096)
        if not part:
            print("closed", len(got))
            break
        got += part
        if len(got) >= 16:
            print("answered", len(got))
            break
except ConnectionResetError:
    print("closed", len(got))
except socket.timeout:
    print("silent", len(got))
)";

class ClientProgram {
 public:
  ClientProgram() {
    // Readable by the other user, who runs it.
    std::filesystem::permissions(m_folder.Root(), std::filesystem::perms(0755));
    m_path = m_folder.Path("client.py");
    std::ofstream(m_path) << kClientScript;
    std::filesystem::permissions(m_path, std::filesystem::perms(0644));
  }
  // The command line that runs it, as `user` (empty: as this process's user).
  std::string Command(const std::string& user, std::uint16_t port, int connections) const {
    const std::string run = "python3 " + m_path + " " + std::to_string(port) + " " +
                            Hex(Request(PacketId::ProtocolVersion, Le32(3))) + " " + std::to_string(connections);
    return user.empty() ? run : "runuser -u " + user + " -- " + run;
  }
  // Runs it to its end and returns the line it printed.
  std::string Run(const std::string& user, std::uint16_t port) const {
    std::string output;
    FILE* pipe = ::popen(Command(user, port, 1).c_str(), "r");
    if (!pipe) return output;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) output += line;
    ::pclose(pipe);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }

 private:
  TempFolder m_folder{"kestrel-sdk-client"};
  std::string m_path;
};

// The process's soft descriptor limit for one test, as `prlimit` sets it
// for a program.
class ScopedFileLimit {
 public:
  explicit ScopedFileLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &m_old);
    rlimit changed = m_old;
    changed.rlim_cur = std::min(soft, m_old.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &changed);
  }
  ~ScopedFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }

 private:
  rlimit m_old{};
};

// This process's processor time so far (user and system), in seconds.
double ProcessorSeconds() {
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  long long user = 0;
  long long system = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int i = 3; i <= 13; ++i) fields >> field;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The server's wakings over a second of quiet: one that sleeps while
// nothing happens wakes a few times at most; one that spins, thousands.
std::uint64_t RoundsInASecond(const SdkServer& server, double* processorShare) {
  // The processor time is read from /proc only when asked: a test that has
  // used up the descriptors cannot open it.
  const std::uint64_t before = server.Rounds();
  const double cpuBefore = processorShare ? ProcessorSeconds() : 0.0;
  std::this_thread::sleep_for(1s);  // a measuring window, not a wait for a condition
  if (processorShare) *processorShare = ProcessorSeconds() - cpuBefore;
  return server.Rounds() - before;
}

constexpr std::uint64_t kQuietRounds = 10;

}  // namespace

TEST_F(SdkServerTest, AnotherUsersClientIsClosedBeforeAnyReplyAndTheOwnersIsServed) {
  if (!OtherUserReady()) GTEST_SKIP() << "needs root, runuser, python3 and a second user";
  Start();
  const ClientProgram client;
  EXPECT_EQ(client.Run(kOtherUser, m_server.Port()), "closed 0");
  EXPECT_GE(m_server.RefusedCount(), 1);
  EXPECT_EQ(client.Run("", m_server.Port()).rfind("answered", 0), 0u);
  EXPECT_TRUE(m_host.Chosen().empty());
}

TEST_F(SdkServerTest, AnotherUsersThousandConnectionsLeaveTheServerAsleepAndServingItsOwner) {
  if (!OtherUserReady()) GTEST_SKIP() << "needs root, runuser, python3 and a second user";
  const ScopedFileLimit limit(1024);
  Start();
  const ClientProgram client;
  FILE* flood = ::popen(client.Command(kOtherUser, m_server.Port(), 1100).c_str(), "r");
  ASSERT_NE(flood, nullptr);
  char line[128] = {};
  const bool held = std::fgets(line, sizeof line, flood) != nullptr;
  int count = 0;
  int pid = 0;
  std::sscanf(line, "held %d %d", &count, &pid);
  ASSERT_TRUE(held && count == 1100) << line;
  EXPECT_TRUE(PollUntil([&] { return m_server.RefusedCount() >= 1100; })) << m_server.RefusedCount();
  EXPECT_EQ(m_server.ClientCount(), 0);

  double processor = 0;
  const std::uint64_t rounds = RoundsInASecond(m_server, &processor);
  std::printf("with 1100 connections of another user held: %llu wakings, %.1f %% of a core in one second\n",
              static_cast<unsigned long long>(rounds), processor * 100.0);
  EXPECT_LE(rounds, kQuietRounds);
  RawClient owner("127.0.0.1", m_server.Port());
  EXPECT_EQ(owner.Count(), 1u);
  if (pid > 0) ::kill(pid, SIGKILL);
  ::pclose(flood);
}

TEST_F(SdkServerTest, TheOwnersConnectionsBeyondTheLimitAreClosedUnread) {
  SdkServer::Options options;
  options.clientLimit = 4;
  Start(options);
  std::vector<std::unique_ptr<RawClient>> served;
  for (int i = 0; i < 4; ++i) {
    served.push_back(std::make_unique<RawClient>("127.0.0.1", m_server.Port()));
    ASSERT_EQ(served.back()->Count(), 1u) << i;
  }
  RawClient over("127.0.0.1", m_server.Port());
  ASSERT_TRUE(over.Send(Request(PacketId::ControllerCount)));
  EXPECT_TRUE(over.Closed());
  EXPECT_EQ(m_server.ClientCount(), 4);
  EXPECT_EQ(m_server.RefusedCount(), 1);
  // A place that comes free is taken by the next one.
  served.front()->Close();
  ASSERT_TRUE(PollUntil([&] { return m_server.ClientCount() == 3; }));
  RawClient next("127.0.0.1", m_server.Port());
  EXPECT_EQ(next.Count(), 1u);
}

TEST_F(SdkServerTest, WithNoDescriptorLeftANewConnectionIsClosedAndTheServerSleeps) {
  const ScopedFileLimit limit(256);
  Start();
  RawClient first("127.0.0.1", m_server.Port());
  ASSERT_EQ(first.Count(), 1u);
  // Every descriptor of the process taken but one, which the next client's
  // socket takes: the server has none for the connection.
  std::vector<int> filler;
  for (;;) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    filler.push_back(fd);
  }
  ASSERT_FALSE(filler.empty());
  ::close(filler.back());
  filler.pop_back();
  RawClient starved("127.0.0.1", m_server.Port());
  ASSERT_TRUE(starved.Connected());
  EXPECT_TRUE(starved.Closed());
  const std::uint64_t rounds = RoundsInASecond(m_server, nullptr);
  EXPECT_LE(rounds, kQuietRounds);
  EXPECT_EQ(first.Count(), 1u) << "the client served before still is";
  for (int fd : filler) ::close(fd);
  RawClient later("127.0.0.1", m_server.Port());
  EXPECT_EQ(later.Count(), 1u);
}

TEST_F(SdkServerTest, SaveModeChangesTheStoredSettingsOnlyWhenTheUserAllowedIt) {
  Start();
  RawClient client("127.0.0.1", m_server.Port());
  ASSERT_TRUE(client.Send(Request(PacketId::ProtocolVersion, Le32(3))));
  ASSERT_TRUE(client.Receive());
  Mode wave;
  wave.name = "Wave";
  ASSERT_TRUE(client.Send(ModePacket(PacketId::SaveMode, 1, wave)));
  ASSERT_EQ(client.Count(), 1u);
  EXPECT_TRUE(m_host.Chosen().empty()) << "a save the user did not allow";
  ASSERT_TRUE(client.Send(ModePacket(PacketId::UpdateMode, 1, wave)));
  ASSERT_EQ(client.Count(), 1u);
  EXPECT_EQ(m_host.Chosen(), (std::vector<std::int32_t>{1}));
  EXPECT_FALSE(m_host.m_saved);
  m_server.AllowStoredChanges(true);
  ASSERT_TRUE(client.Send(ModePacket(PacketId::SaveMode, 1, wave)));
  ASSERT_EQ(client.Count(), 1u);
  EXPECT_EQ(m_host.Chosen(), (std::vector<std::int32_t>{1, 1}));
  EXPECT_TRUE(m_host.m_saved);
}
