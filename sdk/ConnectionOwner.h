#pragma once
// Who made the other end of a loopback TCP connection: the user id of the
// client's socket, as the kernel's socket diagnostics (NETLINK_SOCK_DIAG,
// inet_diag, what `ss -e` shows) report it.  Loopback keeps the network
// out but not the other users of this computer; the server asks this
// before it reads a byte of a new connection.
//
// Thread rules: a ConnectionOwner belongs to the thread that asks (the
// server's); the request and reply functions are pure, any thread.
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sdk {

// The two ends of a connection as the client's socket sees them: its own
// address and port (the server's peer) and the server's.  Addresses are
// in network order, IPv4 in the first four bytes.
struct ConnectionEnds {
  int family = 0;  // AF_INET or AF_INET6
  std::array<std::uint8_t, 16> clientAddress{};
  std::uint16_t clientPort = 0;
  std::array<std::uint8_t, 16> serverAddress{};
  std::uint16_t serverPort = 0;
};

// The ends of an accepted connection; none when the socket cannot say.
std::optional<ConnectionEnds> EndsOf(int acceptedFd);

// The netlink request for the one socket whose local end is the client's.
std::vector<std::uint8_t> OwnerRequest(const ConnectionEnds& ends, std::uint32_t sequence);

// The owner's user id from the kernel's reply to OwnerRequest: none for an
// error, another socket, another sequence, a reply cut short, or a socket
// no longer owned by anyone (one left waiting after its close).
std::optional<std::uint32_t> OwnerFromReply(const std::uint8_t* data, std::size_t size, const ConnectionEnds& ends,
                                            std::uint32_t sequence);

class ConnectionOwner {
 public:
  // Opens the diagnostics socket, kept for the object's life so that a
  // lookup needs no new descriptor (it works when the process has none
  // left).
  ConnectionOwner();
  ~ConnectionOwner();
  ConnectionOwner(const ConnectionOwner&) = delete;
  ConnectionOwner& operator=(const ConnectionOwner&) = delete;

  bool Usable() const { return m_fd >= 0; }
  // The user id of the client of `acceptedFd`; none when the kernel does
  // not know the client's socket (it is gone) or cannot be asked.
  std::optional<std::uint32_t> ClientUid(int acceptedFd);

 private:
  int m_fd = -1;
  std::uint32_t m_sequence = 0;
};

}  // namespace sdk
