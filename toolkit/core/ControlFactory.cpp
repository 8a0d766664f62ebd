#include "toolkit/core/ControlFactory.h"

#include <cwchar>
#include <iterator>

#include "toolkit/controls/BatteryCtrl.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/CComboBoxList.h"
#include "toolkit/controls/CDeviceCtrl.h"
#include "toolkit/controls/CGifPicture.h"
#include "toolkit/controls/CImageButton.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/controls/CirclePalette.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/controls/MButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MListBox.h"
#include "toolkit/controls/MPicture.h"
#include "toolkit/controls/MSlider.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/controls/MTabLayout.h"
#include "toolkit/controls/MText.h"
#include "toolkit/controls/MenuItem.h"
#include "toolkit/controls/UpgradeButton.h"
#include "toolkit/core/CArea.h"

namespace ControlFactory {
namespace {

MControl* MakeArea(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new CArea(parent, id, rect, visible, enabled);
}
// Classes constructed with (parent, id, rect, title, visible, enabled) and
// with (parent, id, rect, visible, enabled).
template <typename T>
MControl* MakeTitled(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled) {
  return new T(parent, id, rect, title, visible, enabled);
}
template <typename T>
MControl* MakePlain(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new T(parent, id, rect, visible, enabled);
}
MControl* MakeText(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int) {
  return new MText(parent, id, rect, title, visible);
}
MControl* MakePicture(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new MPicture(parent, id, rect, visible, enabled);
}
MControl* MakeGifPicture(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new CGifPicture(parent, id, rect, visible, enabled);
}
MControl* MakeButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled) {
  return new MButton(parent, id, rect, title, visible, enabled);
}
MControl* MakeImageButton(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled) {
  return new CImageButton(parent, id, rect, title, visible, enabled);
}

// The lists, the combo box, menus and tabs.
MControl* MakeComboBox(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new MComboBox(parent, id, rect, visible, enabled);
}
MControl* MakeTabCtrl(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new MTabCtrl(parent, id, rect, visible, enabled);
}
MControl* MakeTabLayout(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new MTabLayout(parent, id, rect, visible);
}
MControl* MakeListBox(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new MListBox(parent, id, rect, visible);
}
MControl* MakeComboBoxList(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int enabled) {
  return new CComboBoxList(parent, id, rect, visible, enabled);
}
MControl* MakeMenuItem(MObject* parent, unsigned id, CRect rect, const wchar_t* title, int visible, int enabled) {
  return new MenuItem(parent, id, rect, title, visible, enabled);
}
MControl* MakeDListBox(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new DListBox(parent, id, rect, visible);
}
MControl* MakeRecordList(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new CRecordList(parent, id, rect, visible);
}

MControl* MakeKeyboardCtrl(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new KeyboardCtrl(parent, id, rect, visible);
}

MControl* MakeKeyFuncControl(MObject* parent, unsigned id, CRect rect, const wchar_t*, int visible, int) {
  return new KeyFuncControl(parent, id, rect, visible);
}

// Name, top level, panel, title, enabled, maker.  The order is the order
// of the comparisons; "CArea" comes first.
constexpr ClassInfo kTable[] = {
    {L"CArea", true, true, false, true, MakeArea},
    {L"MText", true, true, true, false, MakeText},
    {L"MPicture", true, true, false, true, MakePicture},
    {L"CPhotoFrame", true, true, false, true, nullptr},
    {L"CSliderPicture", true, true, false, true, nullptr},
    {L"CGifPicture", true, true, false, true, MakeGifPicture},
    {L"MProgress", true, true, false, true, nullptr},
    {L"MSlider", true, true, false, true, MakePlain<MSlider>},
    {L"MLevelCtrl", true, true, false, true, nullptr},
    {L"MButton", true, true, true, true, MakeButton},
    {L"CImageButton", true, true, true, true, MakeImageButton},
    {L"CTextButton", true, true, true, true, nullptr},
    {L"CCheckButton", true, true, true, true, MakeTitled<CCheckButton>},
    {L"CRadioButton", true, true, true, true, MakeTitled<CRadioButton>},
    {L"CColorButton", true, true, false, true, MakePlain<CColorButton>},
    {L"MSpinButton", true, true, false, true, nullptr},
    {L"CSpinButton", true, true, false, true, nullptr},
    {L"CSwitchButton", true, true, false, true, nullptr},
    {L"CIconButton", true, true, true, true, nullptr},
    {L"CTimerButton", true, true, true, true, nullptr},
    {L"CHelpButton", true, true, true, true, nullptr},
    {L"MEdit", true, true, true, true, MakeTitled<MEdit>},
    {L"MRichEdit", true, true, true, true, nullptr},
    {L"MEditEx", true, true, true, true, nullptr},
    {L"MComboBox", true, true, false, true, MakeComboBox},
    {L"MTabCtrl", true, true, false, true, MakeTabCtrl},
    {L"MTabLayout", true, true, false, false, MakeTabLayout},
    {L"MListBox", true, true, false, false, MakeListBox},
    {L"MPalette", true, true, false, false, nullptr},
    {L"CColorPalette", true, true, false, false, nullptr},
    {L"CColorSelect", true, true, false, false, nullptr},
    {L"CirclePalette", true, true, false, true, MakePlain<CirclePalette>},
    {L"CComboBoxList", true, false, false, true, MakeComboBoxList},
    {L"MenuItem", true, true, true, true, MakeMenuItem},
    {L"KeyboardCtrl", true, true, false, false, MakeKeyboardCtrl},
    {L"KeyFuncControl", false, true, false, false, MakeKeyFuncControl},
    {L"DListBox", false, true, false, false, MakeDListBox},
    {L"CRecordList", false, true, false, false, MakeRecordList},
    {L"CDeviceCtrl", true, true, false, true, MakePlain<CDeviceCtrl>},
    {L"BatteryCtrl", true, false, false, true, MakePlain<BatteryCtrl>},
    {L"UpgradeButton", false, true, true, true, MakeTitled<UpgradeButton>},
    {L"DownloadButton", false, true, true, true, MakeTitled<DownloadButton>},
};

}  // namespace

const ClassInfo* Find(const wchar_t* className) {
  if (!className || !*className) return nullptr;
  for (const ClassInfo& row : kTable) {
    if (std::wcscmp(row.name, className) == 0) return &row;
  }
  return nullptr;
}

const ClassInfo* Table(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

MControl* Create(Host host, MObject* parent, const wchar_t* className, unsigned id, CRect rect,
                 const wchar_t* title, int visible, int enabled) {
  const ClassInfo* row = Find(className);
  if (!row || !row->make) return nullptr;
  if (host == Host::PaintManager ? !row->atTopLevel : !row->inPanel) return nullptr;
  // MText never becomes a pressed or wheel target.
  const int madeEnabled = row->takesEnabled ? enabled : (std::wcscmp(row->name, L"MText") == 0 ? 0 : 1);
  return row->make(parent, id, rect, row->takesTitle ? title : nullptr, visible, madeEnabled);
}

}  // namespace ControlFactory
