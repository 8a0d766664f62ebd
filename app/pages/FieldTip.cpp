#include "app/pages/FieldTip.h"

#include "app/pages/PageHost.h"
#include "toolkit/core/MControl.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/PaintManager.h"

void FieldTip::Show(CRect where, const std::wstring& text) {
  m_text = text;
  PaintManager& manager = m_owner.Window().GetPaintManager();
  if (!manager.GetPaintWnd()) return;
  // Under the left end of the field, where the eye is after typing.
  const platform::Point at = manager.GetPaintWnd()->ClientToScreen({where.left + 12, where.bottom + 2});
  if (manager.SetAirBladderMsg(text.c_str(), CPoint(at.x, at.y), AIRBLADDER_LEFT, AIRBLADDER_MODE_DEFAULT)) {
    manager.ShowAirBladder(1, m_ownerId);
  }
}

void FieldTip::ShowUnder(const MControl* field, const std::wstring& text) {
  Show(field ? field->GetRect() : CRect(), text);
}

void FieldTip::Hide() {
  if (m_text.empty()) return;
  m_text.clear();
  m_owner.Window().GetPaintManager().ShowAirBladder(0, m_ownerId);
}
