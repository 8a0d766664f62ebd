// Feeds arbitrary bytes to the reader of the kernel's socket-diagnostics
// reply, as the lighting-program server reads it to learn who connected.
// The first 40 bytes name the connection asked about and the request's
// sequence number; the rest is the reply.  A user id is only ever read from
// a message about exactly that connection, whole within the reply.
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sdk/ConnectionOwner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sdk;
  constexpr std::size_t kEndsBytes = 40;
  if (size < kEndsBytes) return 0;
  ConnectionEnds ends;
  ends.family = (data[0] & 1) ? AF_INET6 : AF_INET;
  ends.clientPort = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  ends.serverPort = static_cast<std::uint16_t>(data[3] << 8 | data[4]);
  std::memcpy(ends.clientAddress.data(), data + 5, 16);
  std::memcpy(ends.serverAddress.data(), data + 21, 16);
  std::uint32_t sequence = 0;
  std::memcpy(&sequence, data + 37, 3);
  // The reply in a buffer of its own size, so that any read beyond it is
  // caught.
  const std::vector<std::uint8_t> reply(data + kEndsBytes, data + size);
  const auto uid = OwnerFromReply(reply.data(), reply.size(), ends, sequence);
  if (uid) {
    // Some message of the reply says this very connection and carries the id.
    bool found = false;
    for (std::size_t at = 0; at + sizeof(nlmsghdr) + sizeof(inet_diag_msg) <= reply.size() && !found; ++at) {
      nlmsghdr header;
      inet_diag_msg message;
      std::memcpy(&header, reply.data() + at, sizeof header);
      std::memcpy(&message, reply.data() + at + NLMSG_HDRLEN, sizeof message);
      found = header.nlmsg_seq == sequence && header.nlmsg_type == SOCK_DIAG_BY_FAMILY &&
              message.idiag_uid == *uid && ntohs(message.id.idiag_sport) == ends.clientPort &&
              ntohs(message.id.idiag_dport) == ends.serverPort;
    }
    if (!found) std::abort();
  }
  // The request for the same connection is whole and names it.
  const std::vector<std::uint8_t> request = OwnerRequest(ends, sequence);
  if (request.size() != sizeof(nlmsghdr) + sizeof(inet_diag_req_v2)) std::abort();
  return 0;
}
