#pragma once
// The window's side of the lighting-program server: it describes the
// keyboard to the clients (its light modes from the store, one LED a key
// named by the key, the light grid), hands the clients' colours to the
// worker, which streams them over the cable as the music light's frames
// go, and turns a client's mode choice into a light request to the
// keyboard core, as every other door does.  When the clients give the
// keyboard back, the core sends the stored light again.
//
// Threads: construction, FollowStoredSetting, Refresh and Stop on the UI
// thread; RunStep and Streaming on the worker; the server's calls on the
// server's thread, which only copies, hands over and posts.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/DirectLight.h"
#include "app/SdkSetting.h"
#include "model/KeyColour.h"
#include "model/ProtocolInputs.h"
#include "lighting/LiveColourMailbox.h"
#include "sdk/SdkServer.h"

class KeyboardService;
class KeyboardLayout;
class ReportProtocol;

class SdkLight final : public DirectLight, private sdk::SdkHost {
 public:
  // What the server's thread needs of the program: running work on the UI
  // thread (where the core lives), and waking the worker for a stream.
  struct Host {
    std::function<void(std::function<void()>)> postToUi;
    std::function<void()> wakeWorker;
    // The server started, stopped or moved: what the program publishes
    // about it (kestrelctl sdk status reads that) is told again.
    std::function<void()> stateChanged;
  };
  SdkLight(KeyboardService& core, Host host);
  ~SdkLight() override;

  // Serves or stops as the stored setting says (the settings page and
  // kestrelctl change it); a changed port restarts the server.
  void FollowStoredSetting();
  void Stop();
  bool Serving() const { return m_server.Running(); }
  std::uint16_t Port() const { return m_server.Port(); }
  // Whether a client's save mode may change the stored light (the user's choice).
  bool SaveModeAllowed() const { return m_server.StoredChangesAllowed(); }
  // Why the server could not start, for the settings page; empty when it runs.
  std::string LastError() const { return m_server.LastError(); }
  // The keyboard or its stored light changed: clients see it from now on.
  void Refresh();

  // Worker: whether a client drives the colours, and one step of that:
  // the latest colours go to the keyboard, at most sixty frames a second.
  // False when there was nothing to do (the caller runs its own step).
  bool Streaming() const { return m_streaming.load(); }
  bool Active() const override { return Streaming(); }
  bool RunStep(const KeyboardLayout& layout, ReportProtocol& protocol, const ProtocolInputs& inputs,
               bool present) override;
  int FramesStreamed() const { return m_framesSent.load(); }

 private:
  // sdk::SdkHost, on the server's thread.
  std::optional<sdk::Controller> Describe() override;
  void ShowColours(const std::vector<std::uint32_t>& colours) override;
  void ChooseMode(std::int32_t index, const sdk::Mode& mode, bool save) override;
  void ControlEnded() override;

  // UI thread.
  void Follow(const SdkSetting& wanted);
  void ApplyMode(std::int32_t index, const sdk::Mode& mode);
  void RestoreStoredLight();

  KeyboardService& m_core;
  Host m_host;
  sdk::SdkServer m_server;
  SdkSetting m_serving;
  bool m_starting = false;

  std::mutex m_lock;
  std::optional<sdk::Controller> m_controller;
  std::vector<std::uint32_t> m_ledCodes;  // the key code of each LED
  std::vector<int> m_modeIds;             // the keyboard's mode of each listed mode

  // Server thread to worker: the latest colours; only the newest counts.
  LiveColourMailbox m_colours{nullptr, 0};
  std::atomic<bool> m_streaming{false};
  std::atomic<int> m_framesSent{0};
  // Worker only.
  std::vector<KeyColour> m_frame;
  bool m_started = false;
  std::chrono::steady_clock::time_point m_streamStart;
  long long m_framesThisStream = 0;
};
