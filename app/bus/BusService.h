#pragma once
// The running program on the session bus: other programs (scripts, panel
// applets, kestrelctl) read the keyboard's state and change profiles and
// keys through the same rules as the window, as name org.kestrel.Kestrel,
// object /org/kestrel/Kestrel.  docs/dbus.md describes the interfaces.
//
// Threads: the bus is read on a thread of its own, which answers
// introspection and property reads from the state last published by the
// UI thread; every method runs on the UI thread (posted there through the
// window), which also sends its reply.  Start, Refresh and the destructor
// run on the UI thread.
#include <chrono>
#include <memory>
#include <vector>

#include "app/DirectLight.h"
#include "model/KeyColour.h"

class KeyboardDlg;

namespace bus {
struct Core;
}

class BusService final : public DirectLight {
 public:
  explicit BusService(KeyboardDlg& window);
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // Takes the bus name; false when there is no session bus or another
  // program holds the name.
  bool Start();
  // The keyboard, its connection or the current profile may have changed:
  // announces the properties that differ from those last announced.
  void Refresh();

  // UI thread, as the window quits while the worker still runs: a program
  // that holds the direct mode loses it, and the keyboard gets its stored
  // light back before the worker stops (waiting at most `deadline`), so it
  // does not keep the last frame once the program is gone.
  void GiveLightBack(std::chrono::milliseconds deadline);

  // The direct mode, where a program that claimed it paints the keys.
  // Worker thread: true while a program holds it; `frame` is then the
  // frame it sent since the last call, or empty.  A holder silent for
  // five seconds loses it here (the stored light comes back).
  bool TakeDirectFrame(std::vector<KeyColour>& frame);
  // Any thread.
  bool DirectClaimed() const;

  // DirectLight: the holder's frames stream through the live path.
  bool Active() const override { return DirectClaimed(); }
  bool RunStep(const KeyboardLayout& layout, ReportProtocol& protocol, const ProtocolInputs& inputs,
               bool present) override;

 private:
  KeyboardDlg& m_window;
  std::shared_ptr<bus::Core> m_core;
  // Worker only: the frame being streamed; its storage is reused.
  std::vector<KeyColour> m_frame;
};
