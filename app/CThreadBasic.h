#pragma once
// A thread that runs one step over and over on a fixed schedule: step n
// starts at start + n x period (the thread sleeps until then, so a step's
// own duration does not stretch the period), or once when looping is off.
// A step that overruns its slot makes the next one start at once; missed
// slots are skipped, not made up.  While HasWork says there is nothing to
// do, the thread sleeps until Wake.  Wake also cuts short the wait for the
// next slot; the schedule starts again from the step it brings.
//
// Threads: Start and Stop on the owning thread (the UI thread); RunStep on
// the worker thread.  The derived class must call Stop in its destructor,
// before its own members go, since RunStep may use them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CThreadBasic {
 public:
  static constexpr int kDefaultPeriodMs = 16;

  CThreadBasic() = default;
  virtual ~CThreadBasic();
  CThreadBasic(const CThreadBasic&) = delete;
  CThreadBasic& operator=(const CThreadBasic&) = delete;

  // 0 when already running; otherwise starts the thread and returns 1.
  int Start(int periodMs = kDefaultPeriodMs, bool loop = true);
  // Clears the running flag, wakes the thread from its sleep and waits for
  // the step in progress to end.
  void Stop();
  bool IsRunning() const { return m_running.load(); }
  // Any thread: there is work again (see HasWork); the next step starts now.
  void Wake();
  int GetPeriod() const { return m_periodMs; }

 protected:
  virtual void RunStep() = 0;
  // Worker thread: false lets the thread sleep until Wake instead of
  // stepping every period while there is nothing to do.
  virtual bool HasWork() { return true; }

 private:
  void ThreadProc();

  std::atomic<bool> m_running{false};
  bool m_loop = true;
  int m_periodMs = kDefaultPeriodMs;
  std::chrono::steady_clock::time_point m_startTick;
  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  bool m_woken = false;
  std::thread m_thread;
};
