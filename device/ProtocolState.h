#pragma once
// What the report protocol remembers between operations.  Owned by the main
// controller (or the command-line tool) and used from the worker thread
// alone: what the user-interface thread wants changed here travels inside
// the queued task (DeviceRequest) and the worker takes it from there.  Only
// WrittenElsewhere may be set from any thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "device/ReportTransport.h"

// What the connected keyboard holds from this program's own writes since it
// was opened, so that a write sends only what differs.  A part that is not
// known (empty, or a slot that is missing) is sent whole.  Only the worker
// reads and changes it.
struct KeyboardHoldings {
  // The transport's connection the holdings were learnt on; another one
  // (the keyboard was closed and opened again) knows nothing.
  std::uint64_t connection = 0;
  // The command protocol's 360-byte key map.
  std::vector<std::uint8_t> keyMap;
  // Command-protocol macro slot -> what it was written with (the macro
  // buffer with its declared length, or a shortcut report without its slot).
  std::map<int, std::vector<std::uint8_t>> macroSlots;
  // The last light parameter report (0x89).
  std::optional<HidReport> light;
  // The 600-byte user colour buffer.
  std::vector<std::uint8_t> keyLights;

  void Forget() {
    keyMap.clear();
    macroSlots.clear();
    light.reset();
    keyLights.clear();
  }
};

struct ProtocolState {
  // Key code -> command-protocol macro slot, rebuilt by every WriteMacros.
  std::map<std::uint32_t, int> macroSlots;
  // False after the user picks another light mode: the command protocol
  // then selects the mode (0x88) once before sending its parameters.
  bool LightModeSent = true;
  // Set when a music or screen mode is picked: the next frame is preceded
  // by the stream-start report.
  bool StreamStartPending = false;
  // Set when one key's assignment was edited: the feature and signature
  // protocols then send only that key.
  bool SingleKeyPending = false;
  // Profile number last sent with the signature protocol's command 06.
  int LastProfileSent = 1;
  // Colour scheme last selected on the light page (0-2); the feature
  // protocol's light command carries it for modes with per-key colours.
  int ColourScheme = 0;
  // Set from any thread when another program may have written the keyboard
  // (kestrelctl asks the window to reload after its own writes): the worker
  // then forgets everything it holds and the next write sends it all.
  std::atomic<bool> WrittenElsewhere{false};
  KeyboardHoldings held;
  // Macros the last write left out because their events do not fit what
  // the keyboard takes; the worker reads and clears it.
  int refusedMacros = 0;
};
