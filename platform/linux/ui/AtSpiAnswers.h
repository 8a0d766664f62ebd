#pragma once
// Answers to the questions AT-SPI2 clients ask of the program's objects
// (org.a11y.atspi.Accessible, Application, Component, Action, Value,
// Selection, Text, EditableText and the standard Properties), from the
// toolkit's AccessibleTree, and the object paths and references they use.
//
// Threads: AnswerAtSpiCall on the UI thread (it reads the tree); the path
// helpers anywhere.
#include <dbus/dbus.h>

#include <string>

#include "platform/AccessibleTree.h"

namespace platform {

constexpr char kAtSpiRootPath[] = "/org/a11y/atspi/accessible/root";
constexpr char kAtSpiPathPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kAtSpiNullPath[] = "/org/a11y/atspi/null";

std::string AtSpiPath(AccessibleId node);
// False for a path that names no node of ours.
bool AtSpiNode(const char* path, AccessibleId& node);

// What the answers need besides the tree.
struct AtSpiContext {
  std::string uniqueName;  // the program's name on the accessibility bus
  std::string desktopName;  // the registry's reference to the desktop
  std::string desktopPath;
  std::string programName;
  int applicationId = 0;  // set by the registry through Application.Id
};

// The reply to `call` (a new message; the caller sends and drops it), or
// null when the call needs none.  `context` may be changed (Application.Id).
DBusMessage* AnswerAtSpiCall(DBusMessage* call, AccessibleTree& tree, AtSpiContext& context);

// AT-SPI2's numbers for a role and for a set of states (two words).
uint32_t AtSpiRole(AccessibleRole role);
void AtSpiStates(uint32_t states, uint32_t words[2]);
// The AT-SPI2 state name of one accessible_state bit ("focused").
const char* AtSpiStateName(uint32_t state);

// Appends the reference (bus name, path) of `node`.
void AppendAtSpiReference(DBusMessageIter* iter, const AtSpiContext& context, AccessibleId node);

}  // namespace platform
