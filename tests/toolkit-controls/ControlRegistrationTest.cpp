// Every control of the library answers to its name in the factory: a
// dialog laid out by class name, as the application's dialogs are, gets
// each control of exactly that class, though no code refers to the files
// the controls registered themselves from.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>

#include "CoreTestSupport.h"
#include "platform/TextConvert.h"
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
#include "toolkit/core/ControlFactory.h"
#include "toolkit/core/MPanel.h"

namespace {

class ControlRegistration : public DisplayTest {};

struct Case {
  const wchar_t* name;
  std::type_index type;
  bool inPanelOnly;  // the top level does not take it
};

// Every class the library makes, with where a layout may put it.
const Case kCases[] = {
    {L"CArea", typeid(CArea), false},
    {L"MText", typeid(MText), false},
    {L"MPicture", typeid(MPicture), false},
    {L"CGifPicture", typeid(CGifPicture), false},
    {L"MSlider", typeid(MSlider), false},
    {L"MButton", typeid(MButton), false},
    {L"CImageButton", typeid(CImageButton), false},
    {L"CCheckButton", typeid(CCheckButton), false},
    {L"CRadioButton", typeid(CRadioButton), false},
    {L"CColorButton", typeid(CColorButton), false},
    {L"MEdit", typeid(MEdit), false},
    {L"MComboBox", typeid(MComboBox), false},
    {L"MTabCtrl", typeid(MTabCtrl), false},
    {L"MTabLayout", typeid(MTabLayout), false},
    {L"MListBox", typeid(MListBox), false},
    {L"CirclePalette", typeid(CirclePalette), false},
    {L"CComboBoxList", typeid(CComboBoxList), false},
    {L"MenuItem", typeid(MenuItem), false},
    {L"KeyboardCtrl", typeid(KeyboardCtrl), false},
    {L"KeyFuncControl", typeid(KeyFuncControl), true},
    {L"DListBox", typeid(DListBox), true},
    {L"CRecordList", typeid(CRecordList), true},
    {L"CDeviceCtrl", typeid(CDeviceCtrl), false},
    {L"BatteryCtrl", typeid(BatteryCtrl), false},
    {L"UpgradeButton", typeid(UpgradeButton), true},
    {L"DownloadButton", typeid(DownloadButton), true},
};

TEST_F(ControlRegistration, ADialogLaidOutByNameGetsEveryControlOfItsClass) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open(CRect(100, 100, 740, 580)));
  auto* panel = dialog.AddNew<MPanel>(900u, CRect(0, 0, 640, 480), 1);
  unsigned id = 1000;
  int column = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    const CRect rect(10 + (column % 8) * 78, 10 + (column / 8) * 110, 80 + (column % 8) * 78,
                     110 + (column / 8) * 110);
    ++column;
    MControl* made = c.inPanelOnly ? panel->CreateControl(c.name, id, rect, L"Title", 1, 1)
                                   : dialog.CreateControl(c.name, id, rect, L"Title", 1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::type_index(typeid(*made)), c.type);
    // Made by name, it joined the window like any other control.
    EXPECT_EQ(dialog.GetControl(id), made);
    EXPECT_EQ(made->GetManager(), &dialog.GetPaintManager());
    ++id;
  }
  // The window paints the whole layout.
  dialog.GetPaintManager().Invalidate();
  EXPECT_TRUE(PumpUntilIdle());
  dialog.DestroyWindow();
}

TEST(ControlRegistrationTable, EveryRowWithAMakerIsAControlOfTheLibrary) {
  size_t count = 0;
  const ControlFactory::ClassInfo* table = ControlFactory::Table(count);
  size_t made = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!table[i].make) continue;
    ++made;
    bool known = false;
    for (const Case& c : kCases) known = known || std::wstring(c.name) == table[i].name;
    EXPECT_TRUE(known) << platform::ToUtf8(table[i].name) << " is made but not laid out above";
  }
  EXPECT_EQ(made, std::size(kCases));
}

TEST(ControlRegistrationTable, ANameKeepsTheFirstClassThatClaimedIt) {
  using ControlFactory::ClassInfo;
  const ClassInfo* slider = ControlFactory::Find(L"MSlider");
  ASSERT_NE(slider, nullptr);
  const ControlFactory::Maker before = slider->make;
  // Another class under a taken name, a row without a maker and a row
  // without a name are all refused and change nothing.
  const ClassInfo refused[] = {
      {L"MSlider", false, true, true, true, ControlFactory::MakeTitled<MButton>},
      {L"CPhotoFrame", true, true, false, true, nullptr},
      {L"", true, true, false, true, ControlFactory::MakePlain<CArea>},
      {nullptr, true, true, false, true, ControlFactory::MakePlain<CArea>},
  };
  size_t countBefore = 0;
  ControlFactory::Table(countBefore);
  for (const ClassInfo& row : refused) {
    const ControlFactory::Registration registration(row);
    EXPECT_FALSE(registration.Registered()) << (row.name ? platform::ToUtf8(row.name) : "(null)");
  }
  size_t countAfter = 0;
  ControlFactory::Table(countAfter);
  EXPECT_EQ(countAfter, countBefore);
  EXPECT_EQ(ControlFactory::Find(L"MSlider")->make, before);
  EXPECT_TRUE(ControlFactory::Find(L"MSlider")->atTopLevel);
  EXPECT_EQ(ControlFactory::Find(L"CPhotoFrame")->make, nullptr);
}

}  // namespace
