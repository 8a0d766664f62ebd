#pragma once
// What the server's tests share: a host that records what the clients
// asked, and a client that speaks bytes (nothing of the server's code reads
// for it).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sdk/SdkServer.h"
#include "tests/common/Deadline.h"

using namespace sdk;
using Bytes = std::vector<std::uint8_t>;


class FakeHost : public SdkHost {
 public:
  std::optional<Controller> Describe() override {
    Controller c;
    c.name = "K87";
    c.vendor = "Kestrel";
    Mode direct;
    direct.name = "Direct";
    Mode wave;
    wave.name = "Wave";
    c.modes = {direct, wave};
    c.ledNames = {"Esc", "F1", "F2"};
    c.colours = {0, 0, 0};
    return c;
  }
  void ShowColours(const std::vector<std::uint32_t>& colours) override {
    // A host that takes its time with each update (as handing colours on
    // does), so that a client can send faster than the server handles.
    const auto until = std::chrono::steady_clock::now() + m_work;
    while (std::chrono::steady_clock::now() < until) {
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_colours = colours;
    m_frames.push_back(colours);
    ++m_shown;
  }
  void ChooseMode(std::int32_t index, const Mode& mode, bool save) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_chosen.push_back(index);
    m_chosenSpeed = mode.speed;
    m_saved = save;
  }
  void ControlEnded() override { ++m_ended; }

  std::vector<std::uint32_t> Colours() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_colours;
  }
  int Shown() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shown;
  }
  // Every set of colours handed on, oldest first.
  std::vector<std::vector<std::uint32_t>> Frames() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
  }
  std::vector<std::int32_t> Chosen() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_chosen;
  }
  std::atomic<int> m_ended{0};
  std::chrono::microseconds m_work{0};
  std::uint32_t m_chosenSpeed = 0;
  bool m_saved = false;

 private:
  std::mutex m_lock;
  std::vector<std::uint32_t> m_colours;
  std::vector<std::vector<std::uint32_t>> m_frames;
  int m_shown = 0;
  std::vector<std::int32_t> m_chosen;
};

inline Bytes Request(std::uint32_t id, const Bytes& data = {}, std::uint32_t device = 0) {
  return MakePacket(device, id, data);
}

inline Bytes Le32(std::uint32_t v) { return U32Data(v); }

inline Bytes UpdateLeds(const std::vector<std::uint32_t>& colours) {
  Bytes data = Le32(static_cast<std::uint32_t>(6 + 4 * colours.size()));
  data.push_back(static_cast<std::uint8_t>(colours.size()));
  data.push_back(0);
  for (std::uint32_t c : colours) {
    const Bytes b = Le32(c);
    data.insert(data.end(), b.begin(), b.end());
  }
  return Request(PacketId::UpdateLeds, data);
}

// A mode change (update or save) of mode `index` with `mode`'s settings, as
// a client at version 3 sends it.
inline Bytes ModePacket(std::uint32_t id, std::int32_t index, const Mode& mode) {
  Bytes data = Le32(0);
  const Bytes i = Le32(static_cast<std::uint32_t>(index));
  data.insert(data.end(), i.begin(), i.end());
  const Bytes block = ModeData(mode, 3);
  data.insert(data.end(), block.begin(), block.end());
  data[0] = static_cast<std::uint8_t>(data.size());
  return Request(id, data);
}

// A client that speaks bytes: nothing of the server's code reads for it.
class RawClient {
 public:
  RawClient(const char* address, std::uint16_t port, int receiveBuffer = 0) {
    const bool v6 = std::strchr(address, ':') != nullptr;
    m_fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (v6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      ::inet_pton(AF_INET6, address, &a.sin6_addr);
      m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      ::inet_pton(AF_INET, address, &a.sin_addr);
      m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
  }
  ~RawClient() { Close(); }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  bool Connected() const { return m_connected; }
  int Fd() const { return m_fd; }
  bool Send(const Bytes& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  // One whole packet, or none by the deadline or at the end of the stream.
  std::optional<sdk::Packet> Receive(int timeoutMs = kWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      sdk::Packet packet;
      if (m_reader.Next(packet) == PacketReader::Status::Packet) return packet;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      std::uint8_t buffer[4096];
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      m_reader.Feed(buffer, static_cast<std::size_t>(n));
    }
  }
  // Whether the server closed the connection by the deadline.
  bool Closed(int timeoutMs = kWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      std::uint8_t buffer[65536];
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    }
  }
  std::optional<std::uint32_t> Count(int timeoutMs = kWaitMs) {
    if (!Send(Request(PacketId::ControllerCount))) return std::nullopt;
    const auto answer = Receive(timeoutMs);
    if (!answer || answer->header.id != PacketId::ControllerCount) return std::nullopt;
    return ReadU32(answer->data);
  }

 private:
  int m_fd = -1;
  bool m_connected = false;
  PacketReader m_reader;
};

class SdkServerTest : public ::testing::Test {
 protected:
  void Start(SdkServer::Options options = {}) {
    options.port = 0;
    ASSERT_TRUE(m_server.Start(m_host, options)) << m_server.LastError();
    ASSERT_NE(m_server.Port(), 0);
  }
  void TearDown() override { m_server.Stop(); }
  FakeHost m_host;
  SdkServer m_server;
};

