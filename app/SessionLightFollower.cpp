#include "app/SessionLightFollower.h"

#include <cstdlib>

#include "app/DeviceWorker.h"

namespace {

// How long one minute of idleness lasts.  The idle journeys shorten it
// with KESTREL_IDLE_MINUTE_MS, as the crash journeys use their own
// variables; nothing else reads it.
std::chrono::milliseconds IdleMinute() {
  const char* text = std::getenv("KESTREL_IDLE_MINUTE_MS");
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return std::chrono::milliseconds(value > 0 ? value : 60000);
}

}  // namespace

SessionLightFollower::SessionLightFollower(DeviceWorker& worker) : m_worker(worker) {}

SessionLightFollower::~SessionLightFollower() { Stop(); }

void SessionLightFollower::Start(const SessionLightChoices& choices) {
  {
    std::scoped_lock lock(m_stateLock);
    m_choices = choices;
  }
  auto watcher = platform::StartSessionWatcher(*this);
  auto idle = platform::StartIdleWatcher(*this);
  idle->SetTimeout(IdleMinute() * choices.idleMinutes);
  std::scoped_lock lock(m_watcherLock);
  m_watcher = std::move(watcher);
  m_idle = std::move(idle);
}

void SessionLightFollower::Stop() {
  std::unique_ptr<platform::SessionWatcher> watcher;
  std::unique_ptr<platform::IdleWatcher> idle;
  {
    std::scoped_lock lock(m_watcherLock);
    watcher = std::move(m_watcher);
    idle = std::move(m_idle);
  }
  // Destroyed outside the lock: their threads may be reporting to us now.
}

void SessionLightFollower::SetChoices(const SessionLightChoices& choices) {
  Update([&choices](SessionState&, SessionLightChoices& current) { current = choices; });
  std::scoped_lock lock(m_watcherLock);
  if (m_idle) m_idle->SetTimeout(IdleMinute() * choices.idleMinutes);
}

SessionLightChoices SessionLightFollower::Choices() const {
  std::scoped_lock lock(m_stateLock);
  return m_choices;
}

SessionState SessionLightFollower::State() const {
  std::scoped_lock lock(m_stateLock);
  return m_state;
}

template <typename Change>
void SessionLightFollower::Update(Change change) {
  // Under the lock up to the queueing, so that two watchers' changes reach
  // the worker in the order they were decided.
  std::scoped_lock lock(m_stateLock);
  change(m_state, m_choices);
  m_worker.ShowSessionLight(AwayLightFor(m_state, m_choices));
}

void SessionLightFollower::OnPrepareForSleep(bool starting) {
  std::scoped_lock lock(m_stateLock);
  m_state.preparingForSleep = starting;
  // Awake: the keyboard may have been without power, so everything goes
  // again, once; a locked session gets its lock light with it.
  if (!starting) {
    m_state.idle = false;
    m_worker.ResendStoredState(AwayLightFor(m_state, m_choices));
    return;
  }
  // The computer waits for the light, and not a moment longer.
  m_worker.ShowSessionLight(AwayLightFor(m_state, m_choices), [this] { ReleaseSleepDelay(); });
}

void SessionLightFollower::OnPrepareForShutdown(bool starting) {
  std::scoped_lock lock(m_stateLock);
  m_state.preparingForShutdown = starting;
  if (!starting) {
    m_worker.ShowSessionLight(AwayLightFor(m_state, m_choices));
    return;
  }
  m_worker.ShowSessionLight(AwayLightFor(m_state, m_choices), [this] { ReleaseShutdownDelay(); });
}

void SessionLightFollower::OnLockedHint(bool locked) {
  Update([locked](SessionState& state, SessionLightChoices&) { state.lockedHint = locked; });
}

void SessionLightFollower::OnScreenSaverActive(bool active) {
  Update([active](SessionState& state, SessionLightChoices&) { state.screenSaverActive = active; });
}

void SessionLightFollower::OnIdle(bool idle) {
  Update([idle](SessionState& state, SessionLightChoices&) { state.idle = idle; });
}

void SessionLightFollower::ReleaseSleepDelay() {
  std::scoped_lock lock(m_watcherLock);
  if (m_watcher) m_watcher->ReleaseSleepDelay();
}

void SessionLightFollower::ReleaseShutdownDelay() {
  std::scoped_lock lock(m_watcherLock);
  if (m_watcher) m_watcher->ReleaseShutdownDelay();
}
