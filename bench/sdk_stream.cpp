// The lighting programs' server under a client that sends full-keyboard
// colour updates as fast as it can: how many updates it takes a second,
// how many frames reach the worker's stream (coalesced to the stream's 60
// a second), and the CPU the server and the worker spend (the client's own
// CPU left out).  Goal: the stream keeps its 60 frames a second (and no
// more), and the server and worker spend at most 5 % of one core however
// fast the client sends: the client's updates wait in its own socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "lighting/FrameClock.h"
#include "lighting/LiveColourMailbox.h"
#include "model/KeyColour.h"
#include "sdk/SdkServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLeds = 87;
constexpr double kFrameGoal = 60.0;
constexpr double kCpuGoalPercent = 5.0;
constexpr double kFrameFloor = 58.0;

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class MailboxHost : public sdk::SdkHost {
 public:
  std::optional<sdk::Controller> Describe() override {
    sdk::Controller c;
    c.name = "K87";
    sdk::Mode direct;
    direct.name = "Direct";
    c.modes = {direct};
    for (int i = 0; i < kLeds; ++i) c.ledNames.push_back("K" + std::to_string(i));
    return c;
  }
  void ShowColours(const std::vector<std::uint32_t>& colours) override {
    std::vector<KeyColour> frame;
    frame.reserve(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) frame.push_back({static_cast<std::uint32_t>(i), colours[i]});
    mailbox.Deliver(std::move(frame));
    ++updates;
  }
  void ChooseMode(std::int32_t, const sdk::Mode&, bool) override {}
  void ControlEnded() override {}
  LiveColourMailbox mailbox{nullptr, 0};
  std::atomic<long> updates{0};
};

}  // namespace

int main() {
  MailboxHost host;
  sdk::SdkServer server;
  sdk::SdkServer::Options options;
  options.port = 0;
  if (!server.Start(host, options)) {
    std::printf("the server could not start: %s\n", server.LastError().c_str());
    return 1;
  }
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  // The worker as the window runs it: a step every 16 ms that streams the
  // newest colours, held back when the stream would pass 60 a second.
  std::thread worker([&] {
    FrameClock clock(std::chrono::milliseconds(16));
    std::vector<KeyColour> frame, latest;
    const auto start = Clock::now();
    long sent = 0;
    while (!stop.load()) {
      if (host.mailbox.TakeInto(latest)) frame.swap(latest);
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (!frame.empty() && sent < elapsed * 60 / 1000 + 1) {
        ++sent;
        ++frames;
        frame.clear();
      }
      clock.WaitNext();
    }
  });
  std::atomic<double> clientCpu{0};
  std::thread client([&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    std::vector<std::uint8_t> data = sdk::U32Data(6 + 4 * kLeds);
    data.push_back(kLeds);
    data.push_back(0);
    for (int i = 0; i < kLeds; ++i) {
      const auto c = sdk::U32Data(static_cast<std::uint32_t>(i * 0x010203));
      data.insert(data.end(), c.begin(), c.end());
    }
    std::vector<std::uint8_t> batch;
    const auto packet = sdk::MakePacket(0, sdk::PacketId::UpdateLeds, data);
    for (int i = 0; i < 16; ++i) batch.insert(batch.end(), packet.begin(), packet.end());
    const double start = CpuSeconds(RUSAGE_THREAD);
    while (!stop.load()) {
      if (::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) <= 0) break;
    }
    clientCpu = CpuSeconds(RUSAGE_THREAD) - start;
    ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long updatesBefore = host.updates.load();
  const long framesBefore = frames.load();
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  const auto wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  const long updates = host.updates.load() - updatesBefore;
  const long taken = frames.load() - framesBefore;
  const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
  stop = true;
  client.join();
  worker.join();
  server.Stop();
  // The client ran for the whole measured time and a little more; what it
  // spent is taken off, so the figure is an upper bound of the server's.
  const double serverPercent = 100.0 * std::max(0.0, cpu - clientCpu.load()) / wall;
  const double frameRate = taken / wall;
  std::printf("full-keyboard colours handed on by the server: %.0f/s\n", updates / wall);
  std::printf("%-44s %8.1f /s   goal <= %.0f   (%s)\n", "frames handed to the stream", frameRate, kFrameGoal,
              frameRate <= kFrameGoal ? "within goal" : "over goal");
  std::printf("%-44s %8.1f /s   goal >= %.0f   ratio %.2f (%s)\n", "frames handed to the stream, at least", frameRate,
              kFrameFloor, frameRate / kFrameFloor, frameRate >= kFrameFloor ? "within goal" : "under goal");
  std::printf("%-44s %8.1f %% of one core   goal %.0f %%   ratio %.2f (%s)\n", "server and worker CPU", serverPercent,
              kCpuGoalPercent, serverPercent / kCpuGoalPercent,
              serverPercent <= kCpuGoalPercent ? "within goal" : "over goal");
  return 0;
}
