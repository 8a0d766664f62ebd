#include "platform/FileWrite.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

template <typename WriteSome>
bool WriteEvery(std::string_view bytes, WriteSome writeSome) {
  while (!bytes.empty()) {
    const ssize_t n = writeSome(bytes);
    if (n < 0 && errno == EINTR) continue;
    // Nothing taken from a non-empty buffer would repeat for ever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  return WriteEvery(bytes, [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

bool SendAll(int fd, std::string_view bytes) {
  return WriteEvery(bytes, [fd](std::string_view rest) { return ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL); });
}

}  // namespace platform
