#include "toolkit/controls/ControlDrawing.h"

#include "toolkit/core/MControl.h"
#include "toolkit/core/PaintManager.h"

void ShowHandCursor(MControl& control, bool hand) {
  if (PaintManager* manager = control.GetManager()) manager->SetCursor(hand ? L"hand" : L"arrow");
}
