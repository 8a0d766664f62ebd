#include "toolkit/controls/ControlGroup.h"

#include <cwchar>

#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"

std::vector<MControl*> GroupSiblings(const MControl& control) {
  MObject* parent = control.GetParantObject();
  if (!parent) return {};
  const wchar_t* name = parent->GetClassNameW();
  if (name && std::wcscmp(name, L"MDialog") == 0) {
    PaintManager* manager = control.GetManager();
    return manager ? manager->GetControls().Snapshot() : std::vector<MControl*>{};
  }
  if (auto* owner = dynamic_cast<MControl*>(parent)) return owner->GetControls().Snapshot();
  return {};
}
