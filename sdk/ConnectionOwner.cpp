#include "sdk/ConnectionOwner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sdk {

namespace {

// The kernel's TCP states of a socket that no process holds any more: a
// closed connection's waiting rest, and a connection not yet accepted by
// its listener.  Their user id is reported as 0, which says nothing.
constexpr std::uint8_t kTimeWait = 6;
constexpr std::uint8_t kNewSynReceived = 12;

struct OwnerQuery {
  nlmsghdr header;
  inet_diag_req_v2 request;
};

bool ReadEnd(const sockaddr_storage& storage, int& family, std::array<std::uint8_t, 16>& address,
             std::uint16_t& port) {
  address.fill(0);
  if (storage.ss_family == AF_INET) {
    const auto* in4 = reinterpret_cast<const sockaddr_in*>(&storage);
    std::memcpy(address.data(), &in4->sin_addr, 4);
    port = ntohs(in4->sin_port);
  } else if (storage.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    std::memcpy(address.data(), &in6->sin6_addr, 16);
    port = ntohs(in6->sin6_port);
  } else {
    return false;
  }
  family = storage.ss_family;
  return true;
}

void PutAddress(__be32 (&to)[4], const std::array<std::uint8_t, 16>& address) {
  std::memcpy(to, address.data(), sizeof to);
}

bool SameAddress(const __be32 (&held)[4], const std::array<std::uint8_t, 16>& address, int family) {
  return std::memcmp(held, address.data(), family == AF_INET ? 4 : 16) == 0;
}

}  // namespace

std::optional<ConnectionEnds> EndsOf(int acceptedFd) {
  sockaddr_storage local{};
  sockaddr_storage peer{};
  socklen_t localLength = sizeof local;
  socklen_t peerLength = sizeof peer;
  if (::getsockname(acceptedFd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
      ::getpeername(acceptedFd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
    return std::nullopt;
  }
  ConnectionEnds ends;
  int peerFamily = 0;
  if (!ReadEnd(local, ends.family, ends.serverAddress, ends.serverPort) ||
      !ReadEnd(peer, peerFamily, ends.clientAddress, ends.clientPort) || peerFamily != ends.family) {
    return std::nullopt;
  }
  return ends;
}

std::vector<std::uint8_t> OwnerRequest(const ConnectionEnds& ends, std::uint32_t sequence) {
  OwnerQuery query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // One socket named by its four ends, not a dump of them all.
  query.header.nlmsg_flags = NLM_F_REQUEST;
  query.header.nlmsg_seq = sequence;
  query.request.sdiag_family = static_cast<std::uint8_t>(ends.family);
  query.request.sdiag_protocol = IPPROTO_TCP;
  query.request.idiag_states = ~0u;
  // The client's socket: its source is the client's end, its destination
  // the server's.
  query.request.id.idiag_sport = htons(ends.clientPort);
  query.request.id.idiag_dport = htons(ends.serverPort);
  PutAddress(query.request.id.idiag_src, ends.clientAddress);
  PutAddress(query.request.id.idiag_dst, ends.serverAddress);
  query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&query);
  return std::vector<std::uint8_t>(bytes, bytes + sizeof query);
}

std::optional<std::uint32_t> OwnerFromReply(const std::uint8_t* data, std::size_t size, const ConnectionEnds& ends,
                                            std::uint32_t sequence) {
  std::size_t at = 0;
  while (size - at >= sizeof(nlmsghdr)) {
    nlmsghdr header;
    std::memcpy(&header, data + at, sizeof header);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > size - at) return std::nullopt;
    const std::uint8_t* body = data + at + NLMSG_HDRLEN;
    const std::size_t bodySize = header.nlmsg_len - std::min<std::size_t>(header.nlmsg_len, NLMSG_HDRLEN);
    const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
    if (header.nlmsg_seq == sequence) {
      if (header.nlmsg_type == NLMSG_ERROR || header.nlmsg_type == NLMSG_DONE) return std::nullopt;
      if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY && bodySize >= sizeof(inet_diag_msg)) {
        inet_diag_msg message;
        std::memcpy(&message, body, sizeof message);
        const bool same = message.idiag_family == ends.family && ntohs(message.id.idiag_sport) == ends.clientPort &&
                          ntohs(message.id.idiag_dport) == ends.serverPort &&
                          SameAddress(message.id.idiag_src, ends.clientAddress, ends.family) &&
                          SameAddress(message.id.idiag_dst, ends.serverAddress, ends.family);
        if (!same) return std::nullopt;
        if (message.idiag_state == kTimeWait || message.idiag_state == kNewSynReceived) return std::nullopt;
        return message.idiag_uid;
      }
    }
    if (step >= size - at) break;
    at += step;
  }
  return std::nullopt;
}

ConnectionOwner::ConnectionOwner() {
  m_fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (m_fd < 0) return;
  // The kernel answers while it takes the request; the limit only keeps a
  // kernel that never answers from holding the server.
  timeval limit{};
  limit.tv_usec = 500 * 1000;
  ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

ConnectionOwner::~ConnectionOwner() {
  if (m_fd >= 0) ::close(m_fd);
}

std::optional<std::uint32_t> ConnectionOwner::ClientUid(int acceptedFd) {
  if (m_fd < 0) return std::nullopt;
  const auto ends = EndsOf(acceptedFd);
  if (!ends) return std::nullopt;
  const std::uint32_t sequence = ++m_sequence;
  const std::vector<std::uint8_t> request = OwnerRequest(*ends, sequence);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent = 0;
  do {
    sent = ::sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
  } while (sent < 0 && errno == EINTR);
  if (sent != static_cast<ssize_t>(request.size())) return std::nullopt;
  // Answers to earlier requests that timed out may still wait: they carry
  // another sequence number and are read past.
  alignas(nlmsghdr) std::uint8_t buffer[8192];
  for (int reads = 0; reads < 8; ++reads) {
    const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(got);
    std::size_t at = 0;
    bool ours = false;
    while (size - at >= sizeof(nlmsghdr)) {
      nlmsghdr header;
      std::memcpy(&header, buffer + at, sizeof header);
      if (header.nlmsg_seq == sequence) ours = true;
      if (header.nlmsg_len < sizeof header || NLMSG_ALIGN(header.nlmsg_len) >= size - at) break;
      at += NLMSG_ALIGN(header.nlmsg_len);
    }
    if (ours) return OwnerFromReply(buffer, size, *ends, sequence);
  }
  return std::nullopt;
}

}  // namespace sdk
