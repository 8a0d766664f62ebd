#include "toolkit/core/ControlFactory.h"

#include <cwchar>
#include <vector>

#include "toolkit/core/CArea.h"

namespace ControlFactory {
namespace {

// Name, top level, panel, title, enabled, maker.  The core's own area, and
// the classes the layout files may name that this library does not have:
// they are known, so a host's column can still be asked, and make nothing.
std::vector<ClassInfo> CoreRows() {
  return {
      {L"CArea", true, true, false, true, MakePlain<CArea>},
      {L"CPhotoFrame", true, true, false, true, nullptr},
      {L"CSliderPicture", true, true, false, true, nullptr},
      {L"MProgress", true, true, false, true, nullptr},
      {L"MLevelCtrl", true, true, false, true, nullptr},
      {L"CTextButton", true, true, true, true, nullptr},
      {L"MSpinButton", true, true, false, true, nullptr},
      {L"CSpinButton", true, true, false, true, nullptr},
      {L"CSwitchButton", true, true, false, true, nullptr},
      {L"CIconButton", true, true, true, true, nullptr},
      {L"CTimerButton", true, true, true, true, nullptr},
      {L"CHelpButton", true, true, true, true, nullptr},
      {L"MRichEdit", true, true, true, true, nullptr},
      {L"MEditEx", true, true, true, true, nullptr},
      {L"MPalette", true, true, false, false, nullptr},
      {L"CColorPalette", true, true, false, false, nullptr},
      {L"CColorSelect", true, true, false, false, nullptr},
  };
}

// Made on first use, so that a control file whose registration runs before
// this file's statics still finds the table.
std::vector<ClassInfo>& Rows() {
  static std::vector<ClassInfo> rows = CoreRows();
  return rows;
}

ClassInfo* FindRow(const wchar_t* className) {
  if (!className || !*className) return nullptr;
  for (ClassInfo& row : Rows()) {
    if (std::wcscmp(row.name, className) == 0) return &row;
  }
  return nullptr;
}

}  // namespace

const ClassInfo* Find(const wchar_t* className) { return FindRow(className); }

const ClassInfo* Table(size_t& count) {
  count = Rows().size();
  return Rows().data();
}

bool Register(const ClassInfo& info) {
  if (!info.name || !*info.name || !info.make) return false;
  if (ClassInfo* known = FindRow(info.name)) {
    if (known->make) return false;
    *known = info;
    return true;
  }
  Rows().push_back(info);
  return true;
}

MControl* Create(Host host, MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                 const wchar_t* title, int visible, int enabled) {
  const ClassInfo* row = Find(className);
  if (!row || !row->make) return nullptr;
  if (host == Host::PaintManager ? !row->atTopLevel : !row->inPanel) return nullptr;
  return row->make(parent, id, rect, row->takesTitle ? title : nullptr, visible, row->takesEnabled ? enabled : 1);
}

}  // namespace ControlFactory
