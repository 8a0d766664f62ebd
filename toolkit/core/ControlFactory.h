#pragma once
// The class-name table behind PaintManager::CreateControl and
// MPanel::CreateControl: which names each factory accepts, which
// constructor arguments each class takes, and how to make it.  Names match
// exactly (case-sensitive, whole string).  A class whose row has no maker
// yet is not in this library, and asking for it gives null.
//
// The core knows only its own CArea and the names of the layout files'
// classes this library does not have.  Every control adds its own row from
// its own source file with a Registration object, so that the core never
// includes a control and a new control touches no file but its own.
// Thread-safety: rows are added while the library loads (static
// initialisation, one thread); Find, Table and Create run on the UI thread
// afterwards and only read.
#include <cstddef>

#include "toolkit/core/Types.h"

class MControl;
class MObject;

namespace ControlFactory {

enum class Host { PaintManager, Panel };

using Maker = MControl* (*)(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible,
                            int enabled);

struct ClassInfo {
  const wchar_t* name;
  bool atTopLevel;  // accepted by PaintManager::CreateControl
  bool inPanel;     // accepted by MPanel::CreateControl
  bool takesTitle;
  bool takesEnabled;
  Maker make;       // null while the class is not part of the library
};

// The row of exactly this name, or null.
const ClassInfo* Find(const wchar_t* className);
// The table in its order: the core's rows first, then the controls' rows
// in the order they registered.
const ClassInfo* Table(size_t& count);
// A new control (not yet given a manager or a list), or null for an empty
// name, a name not in the table, a name the host does not accept, or a
// class not in the library.  Classes without an enabled argument are made
// enabled by the factory; their constructors decide for themselves.
MControl* Create(Host host, MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                 const wchar_t* title, int visible, int enabled);

// Adds a class's row, or fills in the row of a name the table knows
// without a maker.  Refused (false, the table unchanged) for an empty name,
// a null maker, or a name that already has a maker: the first class to
// claim a name keeps it, so a layout file never gets a different control
// depending on the order the library's files were linked in.
bool Register(const ClassInfo& info);

// One object at namespace scope in each control's source file registers
// that control while the library loads.  The library is a shared object,
// so every file's registration is in it even though nothing refers to it.
class Registration {
 public:
  explicit Registration(const ClassInfo& info) : m_registered(Register(info)) {}
  bool Registered() const { return m_registered; }

 private:
  bool m_registered;
};

// Makers for the two usual constructor shapes: (parent, id, rect, title,
// visible, enabled) and (parent, id, rect, visible, enabled).
template <typename T>
MControl* MakeTitled(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled) {
  return new T(parent, id, rect, title, visible, enabled);
}
template <typename T>
MControl* MakePlain(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new T(parent, id, rect, visible, enabled);
}
// Classes constructed with (parent, id, rect, visible) alone.
template <typename T>
MControl* MakeVisibleOnly(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new T(parent, id, rect, visible);
}

}  // namespace ControlFactory
