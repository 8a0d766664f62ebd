#pragma once
// The program on the desktop's accessibility bus (AT-SPI2), for screen
// readers and other assistive technology.  Dormant until needed: the
// bridge watches whether the desktop turned accessibility on (org.a11y.Status
// on the session bus) and joins the accessibility bus only while it is; off,
// it holds one idle session-bus connection read by a thread that sleeps in
// poll, and nothing else.
//
// Threads: made, told about events and destroyed on the UI thread.  The bus
// is read on threads of the bridge's own; every question a client asks is
// answered on the UI thread (posted through the window's queue), and the
// bridge never waits for a client there.
#include <memory>
#include <string>

#include "platform/AccessibleTree.h"
#include "platform/Window.h"

namespace platform {

class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;

  // Whether a client can hear the program now (joined to the bus).  Any thread.
  virtual bool Connected() const = 0;

  // Events, sent only while connected.
  virtual void FocusChanged(AccessibleId node) = 0;
  virtual void StateChanged(AccessibleId node, uint32_t state, bool on) = 0;
  virtual void NameChanged(AccessibleId node) = 0;
  virtual void ValueChanged(AccessibleId node) = 0;
  virtual void ChildrenChanged(AccessibleId node) = 0;
  virtual void SelectionChanged(AccessibleId node) = 0;
  // A live message the user would read on screen ("Keyboard connected").
  virtual void Announce(const std::wstring& text) = 0;
};

// Starts watching for accessibility on the session bus; `tree` is asked
// on the UI thread through `window`'s queue and must outlive the bridge.
// Null when there is neither a session bus nor an accessibility bus address.
std::unique_ptr<AccessibilityBridge> StartAccessibilityBridge(AccessibleTree& tree, WindowHandle window,
                                                              const std::wstring& programName);

}  // namespace platform
