#pragma once
// The lighting-program server: listens on the loopback addresses only,
// serves the clients of the user it runs for (a connection from another
// user of this computer is closed before a byte of it is read) from one
// thread, at most a few at once, and tells its host what
// they ask of the keyboard.  The host answers from its own copy of the
// keyboard's description and hands colours and modes on; the server's
// thread never waits for the keyboard or the window.
//
// Thread rules: Start, Stop and the queries on any one thread (the UI
// thread); the host's calls come on the server's own thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/SdkPort.h"
#include "sdk/ConnectionOwner.h"
#include "sdk/SdkProtocol.h"

namespace sdk {

class SdkHost {
 public:
  virtual ~SdkHost() = default;
  // The keyboard as clients see it now; none while there is no keyboard
  // description (the controller count is then 0).
  virtual std::optional<Controller> Describe() = 0;
  // Every LED's wire colour after a client changed some of them.
  virtual void ShowColours(const std::vector<std::uint32_t>& colours) = 0;
  // A client picked mode `index` of Describe's list with `mode`'s
  // settings; `save` when it asked for the mode to be kept.
  virtual void ChooseMode(std::int32_t index, const Mode& mode, bool save) = 0;
  // The clients gave the keyboard back: the last one left, or none sent
  // anything for the idle time while they were driving the colours.
  virtual void ControlEnded() = 0;
};

class SdkServer {
 public:
  struct Options {
    std::uint16_t port = kSdkDefaultPort;
    // Only loopback addresses are taken; Start refuses any other.
    std::vector<std::string> addresses{"127.0.0.1", "::1"};
    std::chrono::milliseconds idle{5000};
    // Answers a client has not read beyond this are not kept: the client
    // is dropped instead of stalling the others or growing without end.
    std::size_t unreadLimit = 256 * 1024;
    // Whose clients are served: none means the user the server runs as.
    std::optional<std::uint32_t> owner;
    // Connections served at once; more are closed as they come, so that a
    // client opening connections without end cannot use up the process's
    // descriptors.
    int clientLimit = 16;
    // How often the clients' colours are handed on: the live stream's
    // frame (its clock ticks every 16 ms and sends at most 60 a second, so
    // each of its frames finds new colours).  A client whose colours were
    // just handed on is not read again before the next frame; what it sent
    // meanwhile waits in its socket (which slows it down), and of its
    // colour updates only the latest is decoded.
    std::chrono::microseconds frame{16000};
    // What the kernel holds for a client between two frames: bounds what
    // a flooding client makes the server read a frame.
    int receiveBuffer = 64 * 1024;
  };

  SdkServer() = default;
  ~SdkServer();
  SdkServer(const SdkServer&) = delete;
  SdkServer& operator=(const SdkServer&) = delete;

  // Binds every address (a missing IPv6 loopback is skipped) and starts
  // serving.  False, with nothing bound, when an address is not loopback,
  // when no address could be bound, or when it already runs.
  bool Start(SdkHost& host, const Options& options);
  bool Start(SdkHost& host) { return Start(host, Options{}); }
  // Closes every connection; a client that drove the colours gives them
  // back (ControlEnded) first.
  void Stop();
  bool Running() const { return m_thread.joinable(); }
  // The port bound (the one chosen by the system when asked for 0).
  std::uint16_t Port() const { return m_port; }
  int ClientCount() const { return m_clientCount.load(); }
  // Why the last Start failed, for the user.
  std::string LastError() const;
  // Whether a client may keep a mode in the stored settings (SaveMode);
  // refused until the user allows it.  Any thread.
  void AllowStoredChanges(bool allowed) { m_storedChanges = allowed; }
  bool StoredChangesAllowed() const { return m_storedChanges.load(); }
  // Connections closed unserved: another user's, over the limit, or taken
  // when the process had no descriptor left.
  int RefusedCount() const { return m_refused.load(); }
  // How often the server's thread has woken: it sleeps while nothing
  // happens, also when connections cannot be taken.
  std::uint64_t Rounds() const { return m_rounds.load(); }

  static bool IsLoopback(const std::string& address);

 private:
  struct Client;
  void Serve();
  void Accept(int listener);
  // Whether a new connection may be served; false closes it unread.
  bool Admit(int fd);
  // Takes one waiting connection and closes it with the descriptor kept
  // spare for this: the listener is then no longer readable for it.
  bool RefuseWithSpare(int listener);
  // False when the client must go.  `readable`: the socket has data (or
  // its end).
  bool Receive(Client& client, bool readable);
  bool Flush(Client& client);
  // Reads what the socket holds, up to a round's share.  False when the
  // client must go.
  bool ReadWaiting(Client& client);
  // True when `packet` only changed colours (gathered, not handed on yet).
  bool Handle(Client& client, Packet& packet);
  // Whether `packet` only changes colours; those are gathered and handed
  // on once after the client's packets of this round.  `packet`'s data
  // may be taken.
  bool GatherColours(Packet& packet, std::size_t count);
  // Puts the gathered full update (the latest only) into the colours.
  void ApplyPendingUpdate();
  // Hands the colours on when a packet changed them since the last time.
  void ShowChangedColours();
  void Send(Client& client, std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& data);
  void SetColours(const std::vector<std::uint32_t>& colours, std::size_t first);

  SdkHost* m_host = nullptr;
  Options m_options;
  std::vector<int> m_listeners;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_clientCount{0};
  std::atomic<bool> m_storedChanges{false};
  std::atomic<int> m_refused{0};
  std::atomic<std::uint64_t> m_rounds{0};
  std::uint32_t m_owner = 0;
  std::uint16_t m_port = 0;
  mutable std::mutex m_errorLock;
  std::string m_error;

  // Server thread only.
  std::unique_ptr<ConnectionOwner> m_ownerLookup;
  // A descriptor held for the moment the process has none left.
  int m_spare = -1;
  // While connections cannot be taken at all, the listeners rest till then.
  std::chrono::steady_clock::time_point m_listenersRest{};
  std::vector<Client*> m_clients;
  std::vector<std::uint32_t> m_colours;
  // The data of the latest full colour update not decoded yet: the older
  // ones of a round are replaced unread.
  std::vector<std::uint8_t> m_pendingUpdate;
  // The keyboard's LED and mode count, asked of the host once a round.
  std::optional<std::size_t> m_roundLedCount;
  std::size_t m_roundModeCount = 0;
  // Kept between rounds so that reading allocates nothing a frame.
  Packet m_packet;
  std::vector<std::uint8_t> m_readBuffer;
  std::uint32_t m_pendingId = 0;
  bool m_coloursChanged = false;
  bool m_driving = false;
  std::chrono::steady_clock::time_point m_lastPacket;
};

}  // namespace sdk
