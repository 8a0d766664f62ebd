#pragma once
// The controls a grouped control (radio button, colour swatch) looks
// through for the other members of its group: the dialog's top-level
// controls when its parent is the dialog, else its parent's children.
// Thread-safety: UI thread.
#include <vector>

class MControl;

std::vector<MControl*> GroupSiblings(const MControl& control);
