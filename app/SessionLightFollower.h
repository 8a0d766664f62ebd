#pragma once
// The keyboard's light follows the desktop session: it takes the chosen
// light before the computer sleeps or shuts down (holding the session
// manager's delay until the keyboard has it), while the session is locked
// and after the chosen idle time, and everything stored comes back on
// wake-up, unlock and the first input.  The decision is AwayLightFor
// (lighting/SessionLight.h); every light goes through the worker's queue
// (DeviceWorker::ShowSessionLight), the one path of every light write.
//
// Threads: Start, Stop and the destructor on the UI thread; SetChoices,
// Choices and State from any thread; the listener operations are called
// on the watchers' threads.
#include <memory>
#include <mutex>

#include "lighting/SessionLight.h"
#include "platform/IdleWatcher.h"
#include "platform/SessionWatcher.h"

class DeviceWorker;

class SessionLightFollower final : private platform::SessionListener, private platform::IdleListener {
 public:
  // `worker` outlives the follower's watchers (Stop before the worker stops).
  explicit SessionLightFollower(DeviceWorker& worker);
  ~SessionLightFollower() override;
  SessionLightFollower(const SessionLightFollower&) = delete;
  SessionLightFollower& operator=(const SessionLightFollower&) = delete;

  // Starts the watchers with `choices`.
  void Start(const SessionLightChoices& choices);
  // Stops the watchers (their threads end); a delay still held is let go.
  void Stop();

  // New choices take effect at once (an away light changes with them).
  void SetChoices(const SessionLightChoices& choices);
  SessionLightChoices Choices() const;
  SessionState State() const;

 private:
  // SessionListener
  void OnPrepareForSleep(bool starting) override;
  void OnPrepareForShutdown(bool starting) override;
  void OnLockedHint(bool locked) override;
  void OnScreenSaverActive(bool active) override;
  // IdleListener
  void OnIdle(bool idle) override;

  // Changes the state under the lock and shows what it now asks for.
  template <typename Change>
  void Update(Change change);
  void ReleaseSleepDelay();
  void ReleaseShutdownDelay();

  DeviceWorker& m_worker;
  mutable std::mutex m_stateLock;
  SessionState m_state;
  SessionLightChoices m_choices;
  // Held apart from the state: the worker lets the delays go under this
  // lock while the watchers' threads may wait for the state.
  std::mutex m_watcherLock;
  std::unique_ptr<platform::SessionWatcher> m_watcher;
  std::unique_ptr<platform::IdleWatcher> m_idle;
};
