#pragma once
// A program outside the window that paints the keys itself: the session
// bus's direct mode, or a lighting program through the SDK server.  While
// one is active the worker gives it its idle steps, before the music or
// screen light, and it streams its latest colours over the cable.
//
// Threads: Active from any thread; RunStep on the worker thread only.
class KeyboardLayout;
class ReportProtocol;
struct ProtocolInputs;

class DirectLight {
 public:
  virtual ~DirectLight() = default;
  // Whether it drives the keys now (the worker keeps its schedule).
  virtual bool Active() const = 0;
  // One step: its latest colours go to the keyboard when `present`.  False
  // when it has nothing to do, so the worker runs its own live step.
  virtual bool RunStep(const KeyboardLayout& layout, ReportProtocol& protocol, const ProtocolInputs& inputs,
                       bool present) = 0;
};
