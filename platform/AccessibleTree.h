#pragma once
// What assistive technology (a screen reader, a magnifier, a test client)
// may read and do in the program's windows, as plain values: the toolkit
// describes its controls through AccessibleTree, and the platform's bridge
// (AccessibilityBridge.h) puts that on the desktop's accessibility bus.
//
// Every node has a number that stays the same while the node lives and is
// never given to another one; 0 is the application itself.  A number the
// tree no longer knows is simply gone (the bridge answers that it is).
//
// Thread-safety: every member of AccessibleTree is called on the UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

using AccessibleId = uint64_t;
constexpr AccessibleId kAccessibleApplication = 0;

// What a node is to the person who listens to it.
enum class AccessibleRole {
  Unknown,
  Window,     // a top-level window
  Dialog,     // a dialog window
  Alert,      // a message box
  Panel,      // a group of controls
  Label,      // text to read
  Image,      // a picture with a name
  PushButton,
  CheckBox,
  RadioButton,
  PageTabList,
  PageTab,
  List,
  ListItem,
  ComboBox,
  Slider,
  SpinButton,
  Entry,      // a one-line text field
  Table,      // a picture made of named cells (the keys of a keyboard)
  TableCell,
  Menu,
  MenuItem,
  ToolTip,
};

// The states a node may be in, as bits.
namespace accessible_state {
constexpr uint32_t kEnabled = 1u << 0;
constexpr uint32_t kFocusable = 1u << 1;
constexpr uint32_t kFocused = 1u << 2;
constexpr uint32_t kSelectable = 1u << 3;
constexpr uint32_t kSelected = 1u << 4;
constexpr uint32_t kCheckable = 1u << 5;
constexpr uint32_t kChecked = 1u << 6;
constexpr uint32_t kShowing = 1u << 7;
constexpr uint32_t kVisible = 1u << 8;
constexpr uint32_t kEditable = 1u << 9;
constexpr uint32_t kActive = 1u << 10;  // the window with the keyboard
constexpr uint32_t kModal = 1u << 11;
}  // namespace accessible_state

// Everything about one node that is read, not done.
struct AccessibleDescription {
  AccessibleRole role = AccessibleRole::Unknown;
  // In the language the window shows.
  std::wstring name;
  std::wstring description;
  uint32_t states = 0;
  // The stable English names of what the node can do ("click"); the index
  // is what DoAction takes.
  std::vector<std::string> actions;
  // A number the user sets (a slider, a number field).
  bool hasValue = false;
  double value = 0;
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  // Text the user reads and, when editable, writes.
  bool hasText = false;
  std::wstring text;
  // Whether the node's children are chosen from (a list, a tab strip).
  bool choosesChildren = false;
};

class AccessibleTree {
 public:
  virtual ~AccessibleTree() = default;

  // The top-level windows shown now.
  virtual std::vector<AccessibleId> TopLevels() = 0;
  // False when the node is gone.
  virtual bool Describe(AccessibleId node, AccessibleDescription& out) = 0;
  // kAccessibleApplication for a top-level window.
  virtual AccessibleId Parent(AccessibleId node) = 0;
  virtual std::vector<AccessibleId> Children(AccessibleId node) = 0;
  // Where the node lies on the screen, in the screen's physical pixels.
  virtual bool ScreenExtents(AccessibleId node, Rect& out) = 0;
  virtual bool GrabFocus(AccessibleId node) = 0;
  // Does what the user's click (or Enter) on the node does.
  virtual bool DoAction(AccessibleId node, int action) = 0;
  virtual bool SetValue(AccessibleId node, double value) = 0;
  virtual bool SetText(AccessibleId node, const std::wstring& text) = 0;
  // Chooses a child of a node that chooses its children, as a click on it does.
  virtual bool SelectChild(AccessibleId node, int index) = 0;
  // The node that has the keyboard now, or kAccessibleApplication.
  virtual AccessibleId Focused() = 0;
};

}  // namespace platform
