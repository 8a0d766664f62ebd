#include "app/ControlAccess.h"

#include "toolkit/core/MControlFont.h"
#include "toolkit/core/MPanel.h"

namespace ui {

MControlFont* AsFont(MControl* control) { return dynamic_cast<MControlFont*>(control); }
MPanel* AsPanel(MControl* control) { return dynamic_cast<MPanel*>(control); }

void SetText(MControl* control, const std::wstring& text) {
  if (MControlFont* font = AsFont(control)) {
    if (font->GetControlTitle() == text) return;
    font->SetTitle(text.c_str());
    font->UpdateControl(1);
  }
}

std::wstring GetText(MControl* control) {
  MControlFont* font = AsFont(control);
  return font ? font->GetControlTitle() : std::wstring();
}

void SetImage(MControl* control, const std::wstring& file, int states) {
  if (MControlFont* font = AsFont(control)) font->SetImage(file.c_str(), states);
}

void SetTip(MControl* control, const std::wstring& text) {
  if (control) control->SetTooltip(text.c_str());
}

void SetTextColour(MControl* control, ARGB colour) {
  if (MControlFont* font = AsFont(control)) font->SetTextColor(colour);
}

void SetAlign(MControl* control, unsigned horizontal, unsigned vertical) {
  if (MControlFont* font = AsFont(control)) font->SetAlignment(horizontal, vertical);
}

void Show(MControl* control, bool visible) {
  if (control && (control->IsVisible() != 0) != visible) control->SetVisible(visible ? 1 : 0);
}

bool IsShown(const MControl* control) { return control && control->IsVisible(); }

void Place(MControl* control, CRect rect) {
  if (control) control->SetRect(rect);
}

void Enable(MControl* control, bool enabled) {
  if (control && (control->IsEnabled() != 0) != enabled) control->SetEnabled(enabled ? 1 : 0);
}

MControl* CreateIn(MControl* container, const wchar_t* className, unsigned id, CRect rect, const wchar_t* title,
                   int visible, int enabled) {
  MPanel* panel = AsPanel(container);
  if (!panel) return nullptr;
  return panel->CreateControl(className, id, rect, title, visible, enabled);
}

}  // namespace ui
