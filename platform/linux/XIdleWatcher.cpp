// Idleness on X11 from the SYNC extension's IDLETIME counter: one alarm
// that fires when the counter reaches the timeout (idle), then fires when
// it falls back below it (the first input).  The watcher's own display
// connection is read on its own thread, which sleeps in poll between
// alarms.
#include "platform/linux/XIdleWatcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

namespace platform {
namespace {

class XIdleWatcher final : public IdleWatcher {
 public:
  explicit XIdleWatcher(IdleListener& listener) : m_listener(listener) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XSyncQueryExtension(m_display, &m_eventBase, &errorBase) || !XSyncInitialize(m_display, &major, &minor) ||
        !FindIdleCounter()) {
      XCloseDisplay(m_display);
      m_display = nullptr;
      return;
    }
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) return;
    m_thread = std::thread([this] { Run(); });
  }

  ~XIdleWatcher() override {
    if (m_thread.joinable()) {
      m_stopping = true;
      Wake();
      m_thread.join();
    }
    if (m_wake >= 0) close(m_wake);
    if (m_display) XCloseDisplay(m_display);
  }

  void SetTimeout(std::chrono::milliseconds timeout) override {
    m_timeoutMs = static_cast<int>(std::min<std::int64_t>(timeout.count(), 0x7FFFFFFF));
    Wake();
  }

  bool Available() const override { return m_thread.joinable(); }
  IdleSource Source() const override { return Available() ? IdleSource::XSyncIdleTime : IdleSource::Unavailable; }

 private:
  bool FindIdleCounter() {
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(m_display, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
      if (std::strcmp(counters[i].name, "IDLETIME") == 0) {
        m_counter = counters[i].counter;
        found = true;
      }
    }
    if (counters) XSyncFreeSystemCounterList(counters);
    return found;
  }

  void Wake() {
    const std::uint64_t one = 1;
    if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0) {
      // A full counter still wakes the thread.
    }
  }

  // The alarm for the state we are in: idle waits for the counter to
  // fall below the timeout, active waits for it to reach the timeout.
  void Arm() {
    const int timeoutMs = m_timeoutMs.load();
    if (m_armedMs == timeoutMs && m_armedIdle == m_idle && (m_alarm != 0 || timeoutMs <= 0)) return;
    if (m_alarm != 0) {
      XSyncDestroyAlarm(m_display, m_alarm);
      m_alarm = 0;
    }
    m_armedMs = timeoutMs;
    m_armedIdle = m_idle;
    if (timeoutMs <= 0) return;
    XSyncAlarmAttributes attributes{};
    attributes.trigger.counter = m_counter;
    attributes.trigger.value_type = XSyncAbsolute;
    // Below the timeout by one: an input that came before the alarm was
    // made fires it at once instead of leaving the light away.
    XSyncIntToValue(&attributes.trigger.wait_value, m_idle ? std::max(1, timeoutMs - 1) : timeoutMs);
    attributes.trigger.test_type = m_idle ? XSyncNegativeComparison : XSyncPositiveComparison;
    XSyncIntToValue(&attributes.delta, 0);
    attributes.events = True;
    m_alarm = XSyncCreateAlarm(m_display,
                               XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta |
                                   XSyncCAEvents,
                               &attributes);
  }

  void Run() {
    const int socket = ConnectionNumber(m_display);
    for (;;) {
      if (m_stopping) break;
      if (m_timeoutMs <= 0 && m_idle) {
        m_idle = false;
        m_listener.OnIdle(false);
      }
      Arm();
      XFlush(m_display);
      while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_eventBase + XSyncAlarmNotify) continue;
        const auto* alarm = reinterpret_cast<const XSyncAlarmNotifyEvent*>(&event);
        if (alarm->alarm != m_alarm) continue;
        m_idle = !m_idle;
        m_listener.OnIdle(m_idle);
        Arm();
        XFlush(m_display);
      }
      pollfd fds[2] = {{socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        if (read(m_wake, &count, sizeof count) < 0) {
          // Nothing was there after all.
        }
      }
      if (fds[0].revents & (POLLHUP | POLLERR)) break;
    }
    if (m_alarm != 0) XSyncDestroyAlarm(m_display, m_alarm);
    m_alarm = 0;
    XFlush(m_display);
  }

  IdleListener& m_listener;
  Display* m_display = nullptr;
  int m_eventBase = 0;
  XSyncCounter m_counter = 0;
  // Thread only, after the start.
  XSyncAlarm m_alarm = 0;
  bool m_idle = false;
  bool m_armedIdle = false;
  int m_armedMs = -1;
  std::atomic<int> m_timeoutMs{0};
  std::atomic<bool> m_stopping{false};
  int m_wake = -1;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<IdleWatcher> StartXIdleWatcher(IdleListener& listener) {
  return std::make_unique<XIdleWatcher>(listener);
}

}  // namespace platform
