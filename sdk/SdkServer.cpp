#include "sdk/SdkServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sdk {

struct SdkServer::Client {
  int fd = -1;
  PacketReader reader;
  std::vector<std::uint8_t> out;
  std::size_t outStart = 0;
  // The version this client and the server agreed on (0 until it asks).
  std::uint32_t version = 0;
  std::string name;
  // Whole packets wait in the reader: the next round handles them first.
  bool backlog = false;
  // The client's end of the stream was read: what came before it is still
  // handled, then the client goes.
  bool ended = false;
  // Its colours were just handed on: it is not read before this.
  std::chrono::steady_clock::time_point restUntil{};
  std::size_t Unsent() const { return out.size() - outStart; }
};

namespace {

// Packets of one client handled in one round before the others' turn;
// colour updates, which are only gathered, do not count.
constexpr int kPacketsPerRound = 32;
// Bytes read from one client in one round: a few frames' worth of colour
// updates of a client that sends without pause.
constexpr std::size_t kBytesPerRound = 256 * 1024;
// Connections taken in one round before the clients' turn.
constexpr int kAcceptsPerRound = 64;
// How long the listeners rest when no connection can be taken at all (the
// system is out of memory or descriptors): the waiting ones are taken
// afterwards instead of the thread spinning on a listener that stays
// readable.
constexpr std::chrono::milliseconds kListenerRest{100};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A listening socket on `address`; -1 when it cannot be made (the reason
// in `error`), -2 when the address family is missing on this machine.
int Listen(const std::string& address, std::uint16_t port, std::string& error) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_INET;
  if (address.find(':') != std::string::npos) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    if (::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr) != 1) return -1;
    family = AF_INET6;
    length = sizeof(sockaddr_in6);
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &in4->sin_addr) != 1) return -1;
    length = sizeof(sockaddr_in);
  }
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno == EAFNOSUPPORT ? -2 : -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, SOMAXCONN) != 0 || !SetNonBlocking(fd)) {
    const int why = errno;
    ::close(fd);
    // A machine without an IPv6 loopback serves on the IPv4 one alone.
    if (family == AF_INET6 && (why == EADDRNOTAVAIL || why == EAFNOSUPPORT)) return -2;
    error = address + " port " + std::to_string(port) + ": " + std::strerror(why);
    return -1;
  }
  return fd;
}

std::uint16_t BoundPort(int fd) {
  sockaddr_storage storage{};
  socklen_t length = sizeof storage;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return 0;
  if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

}  // namespace

SdkServer::~SdkServer() { Stop(); }

bool SdkServer::IsLoopback(const std::string& address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

std::string SdkServer::LastError() const {
  std::lock_guard<std::mutex> lock(m_errorLock);
  return m_error;
}

bool SdkServer::Start(SdkHost& host, const Options& options) {
  if (Running()) return false;
  std::string error;
  const auto fail = [&](const std::string& why) {
    for (int& fd : m_listeners) CloseFd(fd);
    m_listeners.clear();
    std::lock_guard<std::mutex> lock(m_errorLock);
    m_error = why;
    return false;
  };
  if (options.addresses.empty()) return fail("no address");
  for (const auto& address : options.addresses) {
    // Lighting programs get the keyboard from this computer only: another
    // machine on the network never reaches it.
    if (!IsLoopback(address)) return fail(address + " is not a loopback address");
  }
  std::uint16_t port = options.port;
  for (const auto& address : options.addresses) {
    const int fd = Listen(address, port, error);
    if (fd == -2) continue;
    if (fd < 0) return fail(error.empty() ? address + ": cannot listen" : error);
    m_listeners.push_back(fd);
    // Port 0 lets the system choose; the other addresses take the same.
    if (port == 0) port = BoundPort(fd);
  }
  if (m_listeners.empty()) return fail("no loopback address could be bound");
  // Who connects is asked of the kernel; without its answer nobody is
  // served, rather than everybody.
  m_ownerLookup = std::make_unique<ConnectionOwner>();
  if (!m_ownerLookup->Usable()) {
    m_ownerLookup.reset();
    return fail("the system cannot tell which user connects (no socket diagnostics)");
  }
  if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("no wake pipe");
  m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  m_owner = options.owner.value_or(static_cast<std::uint32_t>(::getuid()));
  m_listenersRest = {};
  m_port = port;
  m_host = &host;
  m_options = options;
  m_stopping = false;
  m_driving = false;
  m_colours.clear();
  {
    std::lock_guard<std::mutex> lock(m_errorLock);
    m_error.clear();
  }
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void SdkServer::Stop() {
  if (!m_thread.joinable()) return;
  m_stopping = true;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
  m_thread.join();
  for (int& fd : m_listeners) CloseFd(fd);
  m_listeners.clear();
  CloseFd(m_wake[0]);
  CloseFd(m_wake[1]);
  CloseFd(m_spare);
  m_ownerLookup.reset();
  m_port = 0;
}

void SdkServer::Serve() {
  using Clock = std::chrono::steady_clock;
  m_lastPacket = Clock::now();
  std::vector<pollfd> fds;
  while (!m_stopping.load()) {
    ++m_rounds;
    const auto now = Clock::now();
    const bool resting = now < m_listenersRest;
    // The earliest moment something must happen without a descriptor
    // waking the thread; none means it sleeps until one does.
    std::optional<Clock::time_point> wake;
    const auto wakeBy = [&](Clock::time_point when) { wake = wake ? std::min(*wake, when) : when; };
    fds.clear();
    fds.push_back({m_wake[0], POLLIN, 0});
    for (int listener : m_listeners) fds.push_back({listener, static_cast<short>(resting ? 0 : POLLIN), 0});
    for (Client* client : m_clients) {
      // A client whose colours were just handed on is not read until the
      // stream takes the next frame: its updates wait in its socket.
      const bool clientRests = now < client->restUntil;
      if (clientRests) wakeBy(client->restUntil);
      const short events = static_cast<short>((clientRests ? 0 : POLLIN) | (client->Unsent() ? POLLOUT : 0));
      fds.push_back({client->fd, events, 0});
    }
    // Packets waiting in a reader are handled without waiting; while a
    // client drives the colours the poll wakes in time to notice that it
    // went quiet.
    bool backlog = false;
    for (const Client* client : m_clients) backlog = backlog || client->backlog;
    if (backlog) wakeBy(now);
    if (m_driving) wakeBy(now + std::chrono::milliseconds(250));
    if (resting) wakeBy(m_listenersRest);
    timespec timeout{};
    if (wake) {
      const auto left = std::max<std::int64_t>(
          0, std::chrono::duration_cast<std::chrono::nanoseconds>(*wake - now).count());
      timeout.tv_sec = static_cast<time_t>(left / 1000000000);
      timeout.tv_nsec = static_cast<long>(left % 1000000000);
    }
    ::ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr);
    if (m_stopping.load()) break;
    if (fds[0].revents) {
      char drain[64];
      while (::read(m_wake[0], drain, sizeof drain) > 0) {
      }
    }
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
      if (fds[1 + i].revents & POLLIN) Accept(m_listeners[i]);
    }
    const std::size_t first = 1 + m_listeners.size();
    std::vector<Client*> kept;
    const std::size_t polled = fds.size() - first;
    for (std::size_t i = 0; i < m_clients.size(); ++i) {
      Client* client = m_clients[i];
      bool keep = true;
      if (i < polled) {
        const bool readable = (fds[first + i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (readable || client->backlog) keep = Receive(*client, readable);
        if (keep && client->Unsent()) keep = Flush(*client);
      }
      if (keep) {
        kept.push_back(client);
      } else {
        CloseFd(client->fd);
        delete client;
      }
    }
    m_clients.swap(kept);
    m_clientCount = static_cast<int>(m_clients.size());
    if (m_driving) {
      const bool idle = Clock::now() - m_lastPacket >= m_options.idle;
      if (m_clients.empty() || idle) {
        m_driving = false;
        m_host->ControlEnded();
      }
    }
  }
  for (Client* client : m_clients) {
    CloseFd(client->fd);
    delete client;
  }
  m_clients.clear();
  m_clientCount = 0;
  if (m_driving) {
    m_driving = false;
    m_host->ControlEnded();
  }
}

void SdkServer::Accept(int listener) {
  for (int taken = 0; taken < kAcceptsPerRound; ++taken) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Out of descriptors: the connection is taken with the spare one and
      // closed, so the listener does not stay readable for it.
      if ((errno == EMFILE || errno == ENFILE) && RefuseWithSpare(listener)) continue;
      m_listenersRest = std::chrono::steady_clock::now() + kListenerRest;
      return;
    }
    if (!Admit(fd)) {
      // Counted before the close, so that a client that sees the close
      // finds it counted.
      ++m_refused;
      ::close(fd);
      continue;
    }
    // A small fixed buffer (the kernel would otherwise grow it to
    // megabytes for a fast sender) bounds what a flooding client leaves
    // to be read at each frame.
    if (m_options.receiveBuffer > 0) {
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_options.receiveBuffer, sizeof m_options.receiveBuffer);
    }
    auto* client = new Client;
    client->fd = fd;
    m_clients.push_back(client);
  }
}

bool SdkServer::Admit(int fd) {
  // Another user of this computer reaches the loopback port as well: only
  // the clients of the user the server runs for are served, and this is
  // settled before anything they sent is read.
  const std::optional<std::uint32_t> uid = m_ownerLookup->ClientUid(fd);
  if (!uid || *uid != m_owner) return false;
  return static_cast<int>(m_clients.size()) < m_options.clientLimit;
}

bool SdkServer::RefuseWithSpare(int listener) {
  if (m_spare < 0) return false;
  CloseFd(m_spare);
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    ++m_refused;
    ::close(fd);
  }
  m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  return fd >= 0;
}

bool SdkServer::ReadWaiting(Client& client) {
  if (m_readBuffer.empty()) m_readBuffer.resize(64 * 1024);
  std::size_t total = 0;
  while (total < kBytesPerRound) {
    const ssize_t got = ::recv(client.fd, m_readBuffer.data(), m_readBuffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) {
      client.ended = true;
      return true;
    }
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    client.reader.Feed(m_readBuffer.data(), static_cast<std::size_t>(got));
    total += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < m_readBuffer.size()) return true;
  }
  return true;
}

bool SdkServer::Receive(Client& client, bool readable) {
  // What the socket holds is read at once (up to a round's share), and
  // its colour updates are only gathered: the latest is decoded and handed
  // on once, the older ones are dropped unread.  Other packets are handled
  // a few a round at most, so that a client that asks without pause does
  // not keep the others waiting; the rest wait in its reader (the next
  // round comes at once).
  if (readable && !client.backlog && !ReadWaiting(client)) return false;
  client.backlog = false;
  m_roundLedCount.reset();
  bool keep = true;
  for (int handled = 0;;) {
    if (handled == kPacketsPerRound) {
      client.backlog = true;
      break;
    }
    const PacketReader::Status status = client.reader.Next(m_packet);
    if (status == PacketReader::Status::Broken) {
      keep = false;
      break;
    }
    if (status == PacketReader::Status::NeedMore) break;
    m_lastPacket = std::chrono::steady_clock::now();
    if (!Handle(client, m_packet)) ++handled;
    if (client.Unsent() > m_options.unreadLimit) {
      keep = false;
      break;
    }
  }
  ApplyPendingUpdate();
  if (m_coloursChanged) {
    ShowChangedColours();
    // The frames follow one another at the stream's pace without
    // drifting by the moment each round happened to wake.
    const auto now = std::chrono::steady_clock::now();
    const auto next = client.restUntil + m_options.frame;
    client.restUntil = next > now ? next : now + m_options.frame;
  }
  return keep && !client.ended;
}

bool SdkServer::Flush(Client& client) {
  while (client.Unsent()) {
    const ssize_t sent = ::send(client.fd, client.out.data() + client.outStart, client.Unsent(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    client.outStart += static_cast<std::size_t>(sent);
  }
  if (!client.Unsent()) {
    client.out.clear();
    client.outStart = 0;
  }
  return client.Unsent() <= m_options.unreadLimit;
}

void SdkServer::Send(Client& client, std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& data) {
  const auto packet = MakePacket(device, id, data);
  client.out.insert(client.out.end(), packet.begin(), packet.end());
}

void SdkServer::SetColours(const std::vector<std::uint32_t>& colours, std::size_t first) {
  for (std::size_t i = 0; i < colours.size() && first + i < m_colours.size(); ++i) m_colours[first + i] = colours[i];
  m_driving = true;
  m_coloursChanged = true;
}

void SdkServer::ApplyPendingUpdate() {
  if (m_pendingId == 0) return;
  if (m_pendingId == PacketId::UpdateLeds) {
    if (auto colours = ReadUpdateLeds(m_pendingUpdate)) SetColours(*colours, 0);
  } else if (auto zone = ReadUpdateZoneLeds(m_pendingUpdate); zone && zone->zone == 0) {
    SetColours(zone->colours, 0);
  }
  m_pendingId = 0;
}

void SdkServer::ShowChangedColours() {
  if (!m_coloursChanged) return;
  m_coloursChanged = false;
  m_host->ShowColours(m_colours);
}

namespace {

// The colour count of a full or zone update, read without decoding the
// colours; none when the data is too short to hold one.
std::optional<std::size_t> UpdateCount(const std::vector<std::uint8_t>& data, std::size_t at) {
  if (data.size() < at + 2) return std::nullopt;
  const std::size_t count = data[at] | (std::size_t{data[at + 1]} << 8);
  if (data.size() < at + 2 + 4 * count) return std::nullopt;
  return count;
}

}  // namespace

bool SdkServer::GatherColours(Packet& packet, std::size_t count) {
  const std::uint32_t id = packet.header.id;
  if (id == PacketId::UpdateLeds || id == PacketId::UpdateZoneLeds) {
    const bool zone = id == PacketId::UpdateZoneLeds;
    const std::optional<std::size_t> colours = UpdateCount(packet.data, zone ? 8 : 4);
    const bool ofTheZone = !zone || (packet.data.size() >= 8 && packet.data[4] == 0 && packet.data[5] == 0 &&
                                     packet.data[6] == 0 && packet.data[7] == 0);
    // An update that sets every LED replaces the one gathered before it
    // unread; one that sets fewer is laid over what came before.
    const bool setsEveryLed = colours && *colours >= count && ofTheZone;
    if (!setsEveryLed) ApplyPendingUpdate();
    m_pendingUpdate.swap(packet.data);
    m_pendingId = id;
    if (!setsEveryLed) ApplyPendingUpdate();
    return true;
  }
  if (id == PacketId::UpdateSingleLed) {
    ApplyPendingUpdate();
    if (auto led = ReadUpdateSingleLed(packet.data);
        led && led->index >= 0 && static_cast<std::size_t>(led->index) < count) {
      SetColours({led->colour}, static_cast<std::size_t>(led->index));
    }
    return true;
  }
  if (id == PacketId::SetCustomMode) {
    // The direct mode: the keyboard shows the colours the clients set.
    ApplyPendingUpdate();
    SetColours({}, 0);
    return true;
  }
  return false;
}

bool SdkServer::Handle(Client& client, Packet& packet) {
  const Header& h = packet.header;
  // The one controller is index 0; requests for others are not answered,
  // as for a controller that has gone.
  const bool forKeyboard = h.device == 0;
  switch (h.id) {
    case PacketId::ProtocolVersion: {
      const auto asked = ReadU32(packet.data);
      client.version = std::min(asked.value_or(0), kHighestVersion);
      Send(client, 0, PacketId::ProtocolVersion, U32Data(kHighestVersion));
      return false;
    }
    case PacketId::SetClientName:
      client.name = ReadClientName(packet.data);
      return false;
    case PacketId::ControllerCount:
      Send(client, 0, PacketId::ControllerCount, U32Data(m_host->Describe() ? 1 : 0));
      return false;
    case PacketId::ControllerData: {
      if (!forKeyboard) return false;
      ApplyPendingUpdate();
      const auto controller = m_host->Describe();
      if (!controller) return false;
      // The request names the version to answer at; never above ours.
      const std::uint32_t version =
          std::min(packet.data.empty() ? 0u : ReadU32(packet.data).value_or(client.version), kHighestVersion);
      client.version = version;
      Controller shown = *controller;
      if (m_colours.size() == shown.ledNames.size()) shown.colours = m_colours;
      Send(client, h.device, PacketId::ControllerData, ControllerData(shown, version));
      return false;
    }
    case PacketId::ProfileList:
      Send(client, 0, PacketId::ProfileList, EmptyProfileList());
      return false;
    default:
      break;
  }
  if (!forKeyboard || h.id < PacketId::UpdateLeds) return false;
  // The keyboard's description is asked for once a round, not for each of
  // a flood of updates.
  if (!m_roundLedCount) {
    const auto controller = m_host->Describe();
    m_roundLedCount = controller ? controller->ledNames.size() : 0;
    m_roundModeCount = controller ? controller->modes.size() : 0;
  }
  if (*m_roundLedCount == 0) return false;
  const std::size_t count = *m_roundLedCount;
  if (m_colours.size() != count) {
    m_pendingId = 0;
    m_colours.assign(count, 0);
  }
  if (GatherColours(packet, count)) return true;
  switch (h.id) {
    case PacketId::UpdateMode:
    case PacketId::SaveMode:
      // Keeping a mode in the stored settings is the user's to allow.
      if (h.id == PacketId::SaveMode && !m_storedChanges.load()) break;
      if (auto change = ReadModeChange(packet.data, client.version);
          change && change->index >= 0 && static_cast<std::size_t>(change->index) < m_roundModeCount) {
        ApplyPendingUpdate();
        if (change->index == 0) {
          SetColours({}, 0);
        } else {
          // The colours sent before go out before the mode, which then
          // runs by itself: nothing to give back.
          ShowChangedColours();
          m_driving = false;
          m_host->ChooseMode(change->index, change->mode, h.id == PacketId::SaveMode);
        }
      }
      break;
    default:
      break;
  }
  return false;
}

}  // namespace sdk
