#pragma once
// Small null-safe helpers over the controls every page touches through
// their common base: a control the library could not make is null, and the
// window must still run without it.  UI thread.
#include <string>

#include "toolkit/core/Types.h"

class MControl;
class MControlFont;
class MDialog;
class MPanel;

namespace ui {

MControlFont* AsFont(MControl* control);
MPanel* AsPanel(MControl* control);

void SetText(MControl* control, const std::wstring& text);
std::wstring GetText(MControl* control);
void SetImage(MControl* control, const std::wstring& file, int states);
void SetTip(MControl* control, const std::wstring& text);
void SetTextColour(MControl* control, ARGB colour);
void SetAlign(MControl* control, unsigned horizontal, unsigned vertical);
void Show(MControl* control, bool visible);
bool IsShown(const MControl* control);
void Place(MControl* control, CRect rect);
void Enable(MControl* control, bool enabled);

// A control inside `container` (a panel), or null without a container.
MControl* CreateIn(MControl* container, const wchar_t* className, unsigned id, CRect rect,
                   const wchar_t* title = nullptr, int visible = 1, int enabled = 1);

}  // namespace ui
