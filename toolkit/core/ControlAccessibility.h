#pragma once
// TaviUI's windows and controls as assistive technology sees them: the
// AccessibleTree the platform's bridge reads, made of every shown window
// (its PaintManager) and every shown control, plus the parts of a control
// that are not controls (list rows, tabs, the keys of a picture).  Nothing
// is made ahead: a node is found when a client asks for it, by a number
// each window and control gets when it is made.
//
// Events go out through the bridge only while one is set and joined to the
// accessibility bus; otherwise every hook returns at once.
//
// Thread-safety: UI thread only (the bridge asks through the window's queue).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AccessibilityBridge.h"
#include "platform/AccessibleTree.h"

class MControl;
class PaintManager;

class ControlAccessibility final : public platform::AccessibleTree {
 public:
  // The one tree of the process.
  static ControlAccessibility& Instance();

  // Starts the bridge for the program's windows, posting through `window`
  // (the main window); a second call does nothing.  Stopped by Stop or at
  // exit.
  void Start(platform::WindowHandle window, const std::wstring& programName);
  void Stop();
  // The bridge, for a test that waits until a client can hear the program.
  platform::AccessibilityBridge* Bridge() const { return m_bridge.get(); }

  // Windows come and go with their PaintManager.
  void AddWindow(PaintManager* manager);
  void RemoveWindow(PaintManager* manager);

  // Hooks the toolkit calls; each does nothing while nobody listens.
  static void FocusChanged(const MControl* control);
  static void FocusLeft(const MControl* control);
  static void NameChanged(const MControl* control);
  static void ValueChanged(const MControl* control);
  static void SelectionChanged(const MControl* control);
  // Shown, hidden, added or removed controls: one ChildrenChanged for the
  // window once the UI thread is done with the change (a page switch hides
  // and shows many controls and is heard once).
  static void ChildrenChanged(const MControl* control);
  static void WindowChildrenChanged(PaintManager* manager);
  static void Announce(const std::wstring& text);

  // The node of a control (kAccessibleApplication when it has none), and
  // of one of its parts.
  static platform::AccessibleId NodeOf(const MControl* control);
  static platform::AccessibleId NodeOf(const MControl* control, int item);
  static platform::AccessibleId NodeOf(const PaintManager* manager);
  // A number for a new control or window; any thread.
  static uint64_t NewSerial();

  // platform::AccessibleTree.
  std::vector<platform::AccessibleId> TopLevels() override;
  bool Describe(platform::AccessibleId node, platform::AccessibleDescription& out) override;
  platform::AccessibleId Parent(platform::AccessibleId node) override;
  std::vector<platform::AccessibleId> Children(platform::AccessibleId node) override;
  bool ScreenExtents(platform::AccessibleId node, platform::Rect& out) override;
  bool GrabFocus(platform::AccessibleId node) override;
  bool DoAction(platform::AccessibleId node, int action) override;
  bool SetValue(platform::AccessibleId node, double value) override;
  bool SetText(platform::AccessibleId node, const std::wstring& text) override;
  bool SelectChild(platform::AccessibleId node, int index) override;
  platform::AccessibleId Focused() override;

 private:
  ControlAccessibility() = default;
  // What a node number names now; false when it is gone.
  struct Found {
    PaintManager* manager = nullptr;
    MControl* control = nullptr;  // null: the window itself
    int item = -1;                // a part of the control
  };
  bool Find(platform::AccessibleId node, Found& out) const;
  static bool Listening();
  // Checks that the node can be worked now and runs `work` on its control
  // after the client has had its answer; false when it cannot.
  bool Later(platform::AccessibleId node, bool onItem, const std::function<void(MControl&, int item)>& work);
  void FlushChildren();

  std::vector<PaintManager*> m_windows;
  std::unique_ptr<platform::AccessibilityBridge> m_bridge;
  platform::WindowHandle m_postWindow = 0;
  std::vector<PaintManager*> m_changedWindows;
  bool m_flushPosted = false;
};
