// The colour swatch beside "Multicolour" (Wave, Rain, Cross) looks like a
// button, so it acts as one: a click plays the mode in the swatch's colour,
// stored and sent, and the switch clears.
#include <nlohmann/json.hpp>

#include "MainWindowFixture.h"
#include "app/ControlAccess.h"
#include "app/pages/LightPage.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/CColorButton.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kLightTab = 3;
constexpr int kWave = 3;

LightSetting Row(int mode) {
  LightSetting row;
  SettingsStore::Instance().DbGetLight(1, mode, row);
  return row;
}

CPoint Centre(CRect r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

TEST_F(MainWindowTest, TheMulticolourSwatchPlaysTheModeInItsColour) {
  KeyboardDlg& dialog = Start();
  dialog.SelectTabIndex(kLightTab);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kLightTab; }));
  PumpUntilIdle();
  LightPage& page = dialog.Light();
  DListBox* list = page.ModeList();
  int row = -1;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItemData(i) == kWave) row = i;
  }
  ASSERT_GE(row, 0);
  const auto idle = [&] { return dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); };
  ClickAt(Centre(list->GetRowRect(row)));
  ASSERT_TRUE(PumpUntil([&] { return page.ShownMode() == kWave && idle(); }));
  // Multicolour on first, as the factory has it or by the switch.
  auto* multicolour = dynamic_cast<CCheckButton*>(page.Control(LightPage::kMulticolour));
  ASSERT_NE(multicolour, nullptr);
  if (Row(kWave).colorful != 1) {
    ClickAt(Centre(multicolour->GetRect()));
    ASSERT_TRUE(PumpUntil([&] { return Row(kWave).colorful == 1 && idle(); }));
  }
  auto* swatch = dynamic_cast<CColorButton*>(page.Control(LightPage::kModeColour));
  ASSERT_NE(swatch, nullptr);
  ASSERT_TRUE(ui::IsShown(swatch));
  const COLORREF colour = swatch->GetColor();
  m_control.ClearState();
  ClickAt(Centre(swatch->GetRect()));
  ASSERT_TRUE(PumpUntil([&] { return Row(kWave).colorful == 0 && idle(); })) << "the click on the swatch did nothing";
  EXPECT_EQ(static_cast<COLORREF>(Row(kWave).color_value), colour);
  EXPECT_EQ(multicolour->GetCheck(), 0);
  ASSERT_TRUE(PumpUntil([&] {
    const std::string text = m_control.StateText();
    if (text.empty()) return false;
    const nlohmann::json state = nlohmann::json::parse(text);
    return state.contains("light") && state["light"].value("colourful", true) == false;
  })) << m_control.StateText();
}
