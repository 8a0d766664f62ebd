#pragma once
// Requests from outside for the running program (a second start asking to
// be shown, a software action or shutdown message, kestrelctl's "reload"):
// the hand-over passes them on from its listener thread, this class takes
// them to the UI thread and says what each one asks of the main window.
#include <cstdint>
#include <functional>

#include "platform/InstanceLock.h"

class HandOver;

class InstanceRequests {
 public:
  // What the requests ask of the main window; all run on the UI thread but
  // postToUi, which the listener thread calls.
  struct Host {
    std::function<void(std::function<void()>)> postToUi;
    // Shown (restored when minimised) and on top.
    std::function<void()> showWindow;
    // One of the window messages the channel carries.
    std::function<void(uint32_t message, uintptr_t wParam)> message;
    // kestrelctl changed the store and wrote the keyboard itself.
    std::function<void()> reload;
  };

  // `handOver` may be null (nothing reaches the program from outside).
  InstanceRequests(HandOver* handOver, Host host);
  ~InstanceRequests();
  InstanceRequests(const InstanceRequests&) = delete;
  InstanceRequests& operator=(const InstanceRequests&) = delete;

  // From now on (once the window can run them) requests come through,
  // the ones held so far first.
  void Start();
  // Requests are held again (the window is going).
  void Stop();
  // UI thread.
  void Handle(const platform::InstanceRequest& request);

 private:
  HandOver* m_handOver;
  Host m_host;
};
