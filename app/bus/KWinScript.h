#pragma once
// Kestrel's KWin script (kwin/kestrel-focus.js beside the program), which
// reports the window in front from inside KWin: on KDE Plasma, Wayland
// included, KWin publishes no window list to other programs.  The script
// is loaded and started through KWin's scripting interface (org.kde.KWin,
// /Scripting) when KWin is on the session bus as Kestrel starts, and
// unloaded when Kestrel ends, so it never runs without Kestrel.
//
// The calls to KWin go out on a thread of their own with its own
// connection: the window never waits for KWin.  Without KWin nothing
// happens.
//
// Threads: made and destroyed on the UI thread; the destructor unloads the
// script (waiting at most as long as one call to KWin may take).
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class KWinScript {
 public:
  // The name KWin knows the script by; one Kestrel's script replaces the
  // one a Kestrel that crashed left behind.
  static constexpr char kPluginName[] = "kestrel-focus";

  KWinScript(std::string busAddress, std::string scriptPath);
  ~KWinScript();
  KWinScript(const KWinScript&) = delete;
  KWinScript& operator=(const KWinScript&) = delete;

 private:
  void Run();

  std::string m_address;
  std::string m_path;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};
