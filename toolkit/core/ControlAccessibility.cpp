#include "toolkit/core/ControlAccessibility.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/UiLoop.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MWindow.h"
#include "toolkit/core/PaintManager.h"

using platform::AccessibleDescription;
using platform::AccessibleId;
using platform::kAccessibleApplication;
namespace state = platform::accessible_state;

namespace {

// A node number is the serial of its window or control, shifted to leave
// room for the index of a part (plus one; zero is the control itself).
constexpr int kItemBits = 20;
constexpr AccessibleId kItemMask = (AccessibleId{1} << kItemBits) - 1;

AccessibleId MakeNode(uint64_t serial, int item) {
  return (serial << kItemBits) | static_cast<AccessibleId>(item + 1);
}

bool Shown(const MControl* control) { return control->IsVisible() && control->IsParentVisible(); }

void AddShown(const ControlList& list, std::vector<AccessibleId>& out) {
  for (const MControl* child : list) {
    if (child->IsVisible()) out.push_back(ControlAccessibility::NodeOf(child));
  }
}

MControl* FindIn(const ControlList& list, uint64_t serial) {
  for (MControl* control : list) {
    if (control->GetAccessibleSerial() == serial) return control;
    if (MControl* found = FindIn(control->GetAreaControls(), serial)) return found;
    if (MControl* found = FindIn(control->GetControls(), serial)) return found;
  }
  return nullptr;
}

bool HasFocus(const PaintManager* manager, const MControl* control) {
  return manager->GetFocusControl() == control;
}

bool WindowShown(const PaintManager* manager) {
  const platform::Window* window = manager->GetPaintWnd();
  return window && window->Exists() && window->IsVisible();
}

// The control's rectangle on the screen, in physical pixels.
platform::Rect ToScreen(const PaintManager* manager, CRect rect) {
  const platform::Window* window = manager->GetPaintWnd();
  if (!window || !window->Exists()) return {};
  const double scale = window->GetScale();
  const platform::Point origin = window->ClientToScreen({0, 0});
  auto physical = [scale](int logical) { return static_cast<int>(std::lround(logical * scale)); };
  return {physical(origin.x + rect.left), physical(origin.y + rect.top), physical(origin.x + rect.right),
          physical(origin.y + rect.bottom)};
}

}  // namespace

ControlAccessibility& ControlAccessibility::Instance() {
  static ControlAccessibility tree;
  return tree;
}

uint64_t ControlAccessibility::NewSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

void ControlAccessibility::Start(platform::WindowHandle window, const std::wstring& programName) {
  if (m_bridge) return;
  m_postWindow = window;
  m_bridge = platform::StartAccessibilityBridge(*this, window, programName);
}

void ControlAccessibility::Stop() { m_bridge.reset(); }

void ControlAccessibility::AddWindow(PaintManager* manager) {
  if (std::find(m_windows.begin(), m_windows.end(), manager) == m_windows.end()) m_windows.push_back(manager);
  WindowChildrenChanged(nullptr);
}

void ControlAccessibility::RemoveWindow(PaintManager* manager) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), manager), m_windows.end());
  m_changedWindows.erase(std::remove(m_changedWindows.begin(), m_changedWindows.end(), manager),
                         m_changedWindows.end());
  WindowChildrenChanged(nullptr);
}

bool ControlAccessibility::Listening() {
  const ControlAccessibility& tree = Instance();
  return tree.m_bridge && tree.m_bridge->Connected();
}

AccessibleId ControlAccessibility::NodeOf(const MControl* control) {
  return control ? MakeNode(control->GetAccessibleSerial(), -1) : kAccessibleApplication;
}

AccessibleId ControlAccessibility::NodeOf(const MControl* control, int item) {
  return control ? MakeNode(control->GetAccessibleSerial(), item) : kAccessibleApplication;
}

AccessibleId ControlAccessibility::NodeOf(const PaintManager* manager) {
  return manager ? MakeNode(manager->GetAccessibleSerial(), -1) : kAccessibleApplication;
}

void ControlAccessibility::FocusChanged(const MControl* control) {
  if (!control || !Listening()) return;
  // A control whose parts are nodes (rows, keys) has the focus on the part.
  const int item = control->GetAccessibleFocusItem();
  Instance().m_bridge->FocusChanged(item >= 0 ? NodeOf(control, item) : NodeOf(control));
}

void ControlAccessibility::FocusLeft(const MControl* control) {
  if (!control || !Listening()) return;
  const int item = control->GetAccessibleFocusItem();
  Instance().m_bridge->StateChanged(item >= 0 ? NodeOf(control, item) : NodeOf(control), state::kFocused, false);
}

void ControlAccessibility::NameChanged(const MControl* control) {
  if (control && Listening()) Instance().m_bridge->NameChanged(NodeOf(control));
}

void ControlAccessibility::ValueChanged(const MControl* control) {
  if (control && Listening()) Instance().m_bridge->ValueChanged(NodeOf(control));
}

void ControlAccessibility::SelectionChanged(const MControl* control) {
  if (!control || !Listening()) return;
  Instance().m_bridge->SelectionChanged(NodeOf(control));
  // The keyboard moved to another part of the focused control.
  const PaintManager* manager = control->GetManager();
  if (manager && HasFocus(manager, control)) FocusChanged(control);
}

void ControlAccessibility::ChildrenChanged(const MControl* control) {
  if (!control || !Listening()) return;
  WindowChildrenChanged(control->GetManager());
}

void ControlAccessibility::WindowChildrenChanged(PaintManager* manager) {
  if (!Listening()) return;
  ControlAccessibility& tree = Instance();
  if (std::find(tree.m_changedWindows.begin(), tree.m_changedWindows.end(), manager) == tree.m_changedWindows.end()) {
    tree.m_changedWindows.push_back(manager);
  }
  if (tree.m_flushPosted) return;
  tree.m_flushPosted = true;
  // After the rest of the change (a page switch hides and shows many
  // controls, one by one) has run.
  platform::PostToUi(tree.m_postWindow, [] { Instance().FlushChildren(); });
}

void ControlAccessibility::FlushChildren() {
  m_flushPosted = false;
  std::vector<PaintManager*> changed;
  changed.swap(m_changedWindows);
  if (!Listening()) return;
  for (PaintManager* manager : changed) {
    if (manager && std::find(m_windows.begin(), m_windows.end(), manager) == m_windows.end()) continue;
    m_bridge->ChildrenChanged(manager ? NodeOf(manager) : kAccessibleApplication);
  }
}

void ControlAccessibility::Announce(const std::wstring& text) {
  if (Listening()) Instance().m_bridge->Announce(text);
}

bool ControlAccessibility::Find(AccessibleId node, Found& out) const {
  if (node == kAccessibleApplication) return false;
  const uint64_t serial = node >> kItemBits;
  const int item = static_cast<int>(node & kItemMask) - 1;
  for (PaintManager* manager : m_windows) {
    if (manager->GetAccessibleSerial() == serial) {
      out = {manager, nullptr, -1};
      return item < 0;
    }
    MControl* control = FindIn(manager->GetAreaControls(), serial);
    if (!control) control = FindIn(manager->GetControls(), serial);
    if (!control) continue;
    if (item >= control->GetAccessibleItemCount()) return false;
    out = {manager, control, item};
    return true;
  }
  return false;
}

std::vector<AccessibleId> ControlAccessibility::TopLevels() {
  std::vector<AccessibleId> windows;
  for (const PaintManager* manager : m_windows) {
    if (WindowShown(manager)) windows.push_back(NodeOf(manager));
  }
  return windows;
}

bool ControlAccessibility::Describe(AccessibleId node, AccessibleDescription& out) {
  Found found;
  if (!Find(node, found)) return false;
  if (!found.control) {
    const MWindow* dialog = found.manager->GetMDialog();
    out.role = dialog ? dialog->GetAccessibleRole() : platform::AccessibleRole::Window;
    const platform::Window* window = found.manager->GetPaintWnd();
    out.name = window ? window->GetShownName() : std::wstring();
    out.states = state::kEnabled | state::kShowing | state::kVisible;
    if (window && window->IsEnabled()) out.states |= state::kActive;
    return true;
  }
  if (found.item >= 0) {
    found.control->DescribeAccessibleItem(found.item, out);
    out.states &= ~state::kFocused;
    if (found.control->GetAccessibleFocusItem() == found.item) {
      out.states |= state::kFocusable;
      if (HasFocus(found.manager, found.control)) out.states |= state::kFocused;
    }
    return true;
  }
  found.control->DescribeAccessible(out);
  if (!found.control->GetAccessibleName().empty()) out.name = found.control->GetAccessibleName();
  // The focus is on the part, not on the control around it.
  if (found.control->GetAccessibleFocusItem() >= 0) out.states &= ~state::kFocused;
  return true;
}

AccessibleId ControlAccessibility::Parent(AccessibleId node) {
  Found found;
  if (!Find(node, found) || !found.control) return kAccessibleApplication;
  if (found.item >= 0) return NodeOf(found.control);
  for (const MControl* control : found.manager->GetAreaControls()) {
    if (control == found.control) return NodeOf(found.manager);
  }
  for (const MControl* control : found.manager->GetControls()) {
    if (control == found.control) return NodeOf(found.manager);
  }
  // A nested control's parent object is the control that holds it.
  auto* parent = dynamic_cast<MControl*>(found.control->GetParantObject());
  return parent ? NodeOf(parent) : NodeOf(found.manager);
}

std::vector<AccessibleId> ControlAccessibility::Children(AccessibleId node) {
  std::vector<AccessibleId> children;
  if (node == kAccessibleApplication) return TopLevels();
  Found found;
  if (!Find(node, found) || found.item >= 0) return children;
  if (!found.control) {
    AddShown(found.manager->GetAreaControls(), children);
    AddShown(found.manager->GetControls(), children);
    return children;
  }
  const int items = found.control->GetAccessibleItemCount();
  for (int i = 0; i < items; ++i) children.push_back(NodeOf(found.control, i));
  AddShown(found.control->GetAreaControls(), children);
  AddShown(found.control->GetControls(), children);
  return children;
}

bool ControlAccessibility::ScreenExtents(AccessibleId node, platform::Rect& out) {
  Found found;
  if (!Find(node, found)) return false;
  if (!found.control) {
    out = ToScreen(found.manager, found.manager->GetClientRect());
    return true;
  }
  out = ToScreen(found.manager,
                 found.item >= 0 ? found.control->GetAccessibleItemRect(found.item) : found.control->GetRect());
  return true;
}

bool ControlAccessibility::GrabFocus(AccessibleId node) {
  Found found;
  if (!Find(node, found) || !found.control) return false;
  if (!Shown(found.control) || !found.control->IsEnabled() || found.control->GetFocusStopCount() == 0) return false;
  const int stop = found.item >= 0 && found.control->GetFocusStopCount() > found.item ? found.item : 0;
  found.manager->SetFocusStop(found.control, stop);
  return true;
}

bool ControlAccessibility::Later(AccessibleId node, bool onItem, const std::function<void(MControl&, int item)>& work) {
  Found found;
  if (!Find(node, found) || !found.control || !found.control->IsEnabled() || (!onItem && found.item >= 0)) {
    return false;
  }
  // What a click starts may open a dialog with a loop of its own; the
  // client has its answer before that, as a user's click is never kept
  // waiting.  The node is looked up again then: it may have gone.
  platform::PostToUi(m_postWindow, [this, node, work] {
    Found again;
    if (Find(node, again) && again.control) work(*again.control, again.item);
  });
  return true;
}

bool ControlAccessibility::DoAction(AccessibleId node, int action) {
  return Later(node, true, [action](MControl& control, int item) { control.DoAccessibleAction(item, action); });
}

bool ControlAccessibility::SetValue(AccessibleId node, double value) {
  return Later(node, false, [value](MControl& control, int) { control.SetAccessibleValue(value); });
}

bool ControlAccessibility::SetText(AccessibleId node, const std::wstring& text) {
  return Later(node, true, [text](MControl& control, int item) { control.SetAccessibleText(item, text); });
}

bool ControlAccessibility::SelectChild(AccessibleId node, int index) {
  Found found;
  if (!Find(node, found) || !found.control || found.item >= 0) return false;
  if (index < 0 || index >= found.control->GetAccessibleItemCount()) return false;
  // Choosing a part is what clicking it does.
  return Later(node, false, [index](MControl& control, int) { control.DoAccessibleAction(index, 0); });
}

AccessibleId ControlAccessibility::Focused() {
  for (PaintManager* manager : m_windows) {
    if (MControl* focus = manager->GetFocusControl()) {
      const int item = focus->GetAccessibleFocusItem();
      return item >= 0 ? NodeOf(focus, item) : NodeOf(focus);
    }
  }
  return kAccessibleApplication;
}
