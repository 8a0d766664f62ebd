#include "platform/linux/WaylandSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string WaylandSocketPath(const std::string& displayName) {
  std::string name = displayName;
  if (name.empty()) {
    const char* fromEnvironment = std::getenv("WAYLAND_DISPLAY");
    if (fromEnvironment) name = fromEnvironment;
  }
  if (name.empty() || name.front() == '/') return name;
  const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
  if (!runtimeFolder || !*runtimeFolder) return {};
  return std::string(runtimeFolder) + "/" + name;
}

int ConnectWaylandSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace platform
