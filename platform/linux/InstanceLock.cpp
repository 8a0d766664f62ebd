#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "model/OutsideMessages.h"
#include "platform/FileWrite.h"
#include "platform/Paths.h"
#include "platform/TextConvert.h"

namespace platform {
namespace {

constexpr auto kSendPatience = std::chrono::seconds(3);
constexpr auto kRetryPause = std::chrono::milliseconds(20);
constexpr int kClientTimeoutMs = 1000;
// A connection has this long, from its accept, for all its requests: a
// request is a few bytes, and a client that trickles them must not hold the
// channel from the next.
constexpr auto kConnectionDeadline = std::chrono::milliseconds(1000);
constexpr size_t kMaxLine = 64;
constexpr int kMaxRequestsPerConnection = 8;
// Connections served at once; more wait in the socket's queue for one of
// these to end (within kConnectionDeadline).
constexpr size_t kMaxClients = 16;

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  void Reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder only this user may enter.  Anywhere else another user could have
// left a lock that keeps this program from starting, a socket that takes
// its requests, or a link that makes it create a file elsewhere.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// The fallback folder is made private when it is this user's; a folder of
// another user is not used at all.
bool PreparePrivateFolder(const std::string& folder) {
  if (!IsFolder(folder)) {
    const size_t slash = folder.find_last_of('/', folder.size() - 2);
    if (slash != std::string::npos) CreateFolderPath(FromUtf8(folder.substr(0, slash)));
    ::mkdir(folder.c_str(), 0700);
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), st.st_mode & 0700) != 0) return false;
  return IsPrivateFolder(folder);
}

std::string FolderFor(const std::wstring& fallbackFolder) {
  return ToUtf8(InstanceLock::LockFolder(fallbackFolder));
}

std::string BaseName(const std::wstring& name) { return ToUtf8(FileNameFrom(name)); }

// A socket address for `path`.  sun_path holds 108 bytes; a longer path is
// reached through the folder's descriptor under /proc/self/fd, which the
// kernel resolves like any other path.  `folderHolder` keeps that
// descriptor open while the address is in use.
bool MakeAddress(const std::string& path, sockaddr_un& address, FileDescriptor& folderHolder) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::string usable = path;
  if (usable.size() >= sizeof address.sun_path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    folderHolder = FileDescriptor(::open(path.substr(0, slash).c_str(),
                                         O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderHolder.Valid()) return false;
    usable = "/proc/self/fd/" + std::to_string(folderHolder.Get()) + path.substr(slash);
    if (usable.size() >= sizeof address.sun_path) return false;
  }
  std::memcpy(address.sun_path, usable.c_str(), usable.size() + 1);
  return true;
}

// Reads one line (without its '\n') or what came before end of file.  False
// on timeout, error, or a line longer than any request.
bool ReadLine(int fd, std::string& pending, std::string& line, bool& ended) {
  for (;;) {
    const size_t newline = pending.find('\n');
    if (newline != std::string::npos) {
      line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      return true;
    }
    if (pending.size() > kMaxLine) return false;
    if (ended) {
      line = std::exchange(pending, {});
      return !line.empty();
    }
    char buffer[128];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) ended = true;
    pending.append(buffer, static_cast<size_t>(n > 0 ? n : 0));
  }
}

void SetTimeouts(int fd, int milliseconds) {
  timeval tv{};
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

struct InstanceLock::Listener {
  FileDescriptor socket;
  FileDescriptor wake;
  RequestHandler handler;
  std::thread thread;

  // One connection being served.
  struct Client {
    FileDescriptor fd;
    std::string pending;
    int served = 0;
    std::chrono::steady_clock::time_point deadline;
  };

  ~Listener() {
    if (thread.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake.Get(), &one, sizeof one);
      thread.join();
    }
  }

  // Every connection is served side by side, each within its own deadline,
  // so a client that sends slowly or not at all delays nobody else.
  void Run() {
    std::vector<Client> clients;
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      int timeout = -1;
      std::vector<pollfd> fds = {{socket.Get(), static_cast<short>(clients.size() < kMaxClients ? POLLIN : 0), 0},
                                 {wake.Get(), POLLIN, 0}};
      for (const Client& client : clients) {
        fds.push_back({client.fd.Get(), POLLIN, 0});
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(client.deadline - now).count() + 1;
        const int ms = static_cast<int>(std::max<long long>(0, left));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      // Served before the new ones, whose slots in fds do not exist yet.
      for (size_t i = clients.size(); i-- > 0;) {
        const bool done = fds[i + 2].revents != 0 && !Serve(clients[i]);
        if (done || std::chrono::steady_clock::now() >= clients[i].deadline) {
          clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if ((fds[0].revents & POLLIN) != 0) Accept(clients);
    }
  }

  void Accept(std::vector<Client>& clients) {
    FileDescriptor fd(::accept4(socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.Valid()) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The connection stays queued and poll would report it again at
        // once; give the process a moment to free descriptors.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return;
    }
    if (!SameUser(fd.Get())) return;
    Client client;
    client.fd = std::move(fd);
    client.deadline = std::chrono::steady_clock::now() + kConnectionDeadline;
    clients.push_back(std::move(client));
  }

  // Reads what the client sent and answers every whole line; false when
  // the connection is over (ended, too long a line, all requests used).
  bool Serve(Client& client) {
    bool ended = false;
    for (;;) {
      char buffer[128];
      const ssize_t n = ::recv(client.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        client.pending.append(buffer, static_cast<size_t>(n));
        if (client.pending.size() > kMaxLine * kMaxRequestsPerConnection) return false;
        continue;
      }
      if (n == 0) {
        ended = true;
      } else if (errno == EINTR) {
        continue;
      } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
      }
      break;
    }
    for (;;) {
      size_t newline = client.pending.find('\n');
      if (newline == std::string::npos) {
        if (client.pending.size() > kMaxLine) return false;
        // What came before the end of the stream is the last request.
        if (!ended || client.pending.empty()) return !ended;
        client.pending += '\n';
        newline = client.pending.size() - 1;
      }
      if (newline > kMaxLine) return false;
      const std::string line = client.pending.substr(0, newline);
      client.pending.erase(0, newline + 1);
      InstanceRequest request;
      const bool accepted = ParseRequest(line, request);
      if (accepted) handler(request);
      if (!SendAll(client.fd.Get(), accepted ? "ok\n" : "refused\n")) return false;
      if (++client.served >= kMaxRequestsPerConnection) return false;
    }
  }
};

InstanceLock::InstanceLock(const std::wstring& name, const std::wstring& fallbackFolder) {
  const std::string folder = FolderFor(fallbackFolder);
  m_lockPath = folder + BaseName(name) + ".lock";
  m_socketPath = folder + BaseName(name) + ".sock";
  // Never through a link: a planted one would make this create or lock a
  // file elsewhere.
  m_lockFd = PreparePrivateFolder(folder)
                 ? ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)
                 : -1;
  if (m_lockFd >= 0) {
    struct stat st {};
    if (::fstat(m_lockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
      ::close(m_lockFd);
      m_lockFd = -1;
    }
  }
  if (m_lockFd < 0) {
    // No lock can be made: carry on as the only instance.
    m_first = true;
    return;
  }
  while (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // EWOULDBLOCK: another process holds it.  Anything else (a file system
    // without locks) leaves no way to tell, so this one carries on.
    m_first = errno != EWOULDBLOCK;
    return;
  }
  m_holdsLock = true;
  m_first = true;
}

InstanceLock::~InstanceLock() {
  if (m_listener) {
    m_listener.reset();
    // Only the lock holder ever binds or removes the socket, so it is ours.
    ::unlink(m_socketPath.c_str());
  }
  if (m_lockFd >= 0) ::close(m_lockFd);
}

bool InstanceLock::IsFirst() const { return m_first; }
bool InstanceLock::HoldsLock() const { return m_holdsLock; }

bool InstanceLock::StartListening(RequestHandler handler) {
  if (!m_holdsLock || m_listener || !handler) return false;
  auto listener = std::make_unique<Listener>();
  listener->handler = std::move(handler);
  listener->socket = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  listener->wake = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
  if (!listener->socket.Valid() || !listener->wake.Valid()) return false;
  sockaddr_un address{};
  FileDescriptor folder;
  if (!MakeAddress(m_socketPath, address, folder)) return false;
  // A socket left behind by an instance that crashed is stale: whoever holds
  // the lock owns the name.
  ::unlink(m_socketPath.c_str());
  if (::bind(listener->socket.Get(), reinterpret_cast<const sockaddr*>(&address),
             sizeof address) != 0 ||
      ::listen(listener->socket.Get(), 8) != 0) {
    return false;
  }
  ::chmod(m_socketPath.c_str(), 0600);
  Listener* running = listener.get();
  listener->thread = std::thread([running] { running->Run(); });
  m_listener = std::move(listener);
  return true;
}

bool InstanceLock::SendToRunningInstance(const std::wstring& name,
                                         const std::wstring& fallbackFolder,
                                         const InstanceRequest& request) {
  const std::string folderPath = FolderFor(fallbackFolder);
  // Only a socket in a folder of this user can be the program's own.
  if (!IsPrivateFolder(folderPath)) return false;
  const std::string path = folderPath + BaseName(name) + ".sock";
  sockaddr_un address{};
  FileDescriptor folder;
  if (!MakeAddress(path, address, folder)) return false;
  const std::string line = FormatRequest(request) + "\n";

  const auto deadline = std::chrono::steady_clock::now() + kSendPatience;
  for (;;) {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return false;
    SetTimeouts(fd.Get(), kClientTimeoutMs);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      if (!SendAll(fd.Get(), line)) return false;
      ::shutdown(fd.Get(), SHUT_WR);
      std::string pending;
      std::string answer;
      bool ended = false;
      return ReadLine(fd.Get(), pending, answer, ended) && answer == "ok";
    }
    // The first instance may hold the lock but not yet listen, or the socket
    // may be a stale one it is about to replace.
    const bool worthRetrying = errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN ||
                               errno == EINTR;
    if (!worthRetrying || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool InstanceLock::IsRunning(const std::wstring& name, const std::wstring& fallbackFolder) {
  const std::string folder = FolderFor(fallbackFolder);
  if (!IsPrivateFolder(folder)) return false;
  const std::string path = folder + BaseName(name) + ".lock";
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.Valid()) return false;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
    ::flock(fd.Get(), LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

std::wstring InstanceLock::LockFolder(const std::wstring& fallbackFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    std::string folder = runtime;
    if (folder.back() != '/') folder += '/';
    return FromUtf8(folder);
  }
  std::wstring folder = fallbackFolder;
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

std::string InstanceLock::FormatRequest(const InstanceRequest& request) {
  if (request.kind == InstanceRequest::Kind::ShowWindow) return "show";
  if (request.kind == InstanceRequest::Kind::Reload) return "reload";
  return std::to_string(request.message) + " " + std::to_string(request.wParam);
}

bool InstanceLock::ParseRequest(std::string_view line, InstanceRequest& request) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line == "show") {
    request = InstanceRequest{};
    return true;
  }
  if (line == "reload") {
    request = InstanceRequest{InstanceRequest::Kind::Reload, 0, 0};
    return true;
  }
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view message = line.substr(0, space);
  const std::string_view value = line.substr(space + 1);
  uint32_t number = 0;
  uintptr_t wParam = 0;
  const auto parsedMessage = std::from_chars(message.data(), message.data() + message.size(), number);
  const auto parsedValue = std::from_chars(value.data(), value.data() + value.size(), wParam);
  if (parsedMessage.ec != std::errc{} || parsedMessage.ptr != message.data() + message.size() ||
      parsedValue.ec != std::errc{} || parsedValue.ptr != value.data() + value.size() ||
      value.empty() || message.empty()) {
    return false;
  }
  // Only the two messages meant for outside senders pass; nothing else may
  // reach the main window this way.
  if (number != OutsideMessage::SoftwareAction && number != OutsideMessage::ShutdownRequest) return false;
  request.kind = InstanceRequest::Kind::Message;
  request.message = number;
  request.wParam = wParam;
  return true;
}

}  // namespace platform
