// The macro page's number boxes keep to their ranges as the user types:
// a play count or a fixed delay past the largest becomes the largest at the
// digit that passed it, a count below the least becomes the least when the
// edit ends, and each time a tip under the box names the range.
#include "MacroPageFixture.h"
#include "platform/TextConvert.h"
#include "store/MacroPlayback.h"
#include "toolkit/core/MAirBladder.h"

class MacroPlayRangeTest : public MacroPageTest {
 protected:
  MEdit* Box(unsigned id) { return dynamic_cast<MEdit*>(FindControl(id)); }
  // Clicks into the box and replaces its text by typing `digits`, without
  // ending the edit.
  void TypeInto(unsigned id, const std::string& digits) {
    Click(id);
    ASSERT_TRUE(PumpUntil([&] { return Box(id)->IsEditFocused(); })) << "the box did not open for typing";
    SelectAllTyped();
    TypeText(digits);
  }
  MAirBladder* Balloon() { return m_dialog->GetPaintManager().GetAirBladder(); }
  Macro Stored(int macroId) {
    Macro macro;
    EXPECT_TRUE(SettingsStore::Instance().DbGetMacro(macroId, macro));
    return macro;
  }
};

TEST_F(MacroPlayRangeTest, ACountPastTheRangeBecomesItsEndWithATip) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  ASSERT_GT(macroId, 0);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(MacroId::PlayTimes); }));

  // The third digit of 250 passes 99: the box shows 99 before Enter.
  TypeInto(MacroId::PlayTimes, "250");
  EXPECT_TRUE(PumpUntil([&] { return Box(MacroId::PlayTimes)->GetEditText() == L"99"; }))
      << platform::ToUtf8(Box(MacroId::PlayTimes)->GetEditText());
  EXPECT_TRUE(Box(MacroId::PlayTimes)->IsEditFocused()) << "the edit goes on";
  EXPECT_EQ(page.DelayTip(), Text(kPlayTimesText));
  EXPECT_TRUE(PumpUntil([&] { return Balloon() && Balloon()->IsShown(); }));
  Type(VirtualKey::Return);
  EXPECT_TRUE(PumpUntil([&] { return Stored(macroId).play_times == kMaxPlayTimes; }));

  // 0 can only end below the range: it becomes 1 when the edit ends.
  TypeInto(MacroId::PlayTimes, "0");
  PumpUntilIdle();
  EXPECT_EQ(Box(MacroId::PlayTimes)->GetEditText(), L"0") << "no change while typing";
  Type(VirtualKey::Return);
  EXPECT_TRUE(PumpUntil([&] { return Stored(macroId).play_times == kMinPlayTimes; }));
  EXPECT_EQ(ui::GetText(FindControl(MacroId::PlayTimes)), L"1");
  EXPECT_EQ(page.DelayTip(), Text(kPlayTimesText));
  EXPECT_TRUE(PumpUntil([&] { return Balloon() && Balloon()->IsShown(); }));

  // A count in range says nothing; the next click put the tip away.
  TypeInto(MacroId::PlayTimes, "7");
  Type(VirtualKey::Return);
  EXPECT_TRUE(PumpUntil([&] { return Stored(macroId).play_times == 7; }));
  EXPECT_TRUE(page.DelayTip().empty());
}

TEST_F(MacroPlayRangeTest, AFixedDelayPastTheRangeBecomesItsEndWithATip) {
  MacroPage& page = OpenPage();
  Click(MacroId::New);
  const int macroId = page.SelectedMacroId();
  ASSERT_GT(macroId, 0);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(MacroId::DelayFixed); }));
  Click(MacroId::DelayFixed);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(MacroId::FixedDelay); }));

  TypeInto(MacroId::FixedDelay, "99999");
  EXPECT_TRUE(PumpUntil([&] { return Box(MacroId::FixedDelay)->GetEditText() == L"31000"; }))
      << platform::ToUtf8(Box(MacroId::FixedDelay)->GetEditText());
  EXPECT_EQ(page.DelayTip(), Text(kDelayText));
  Type(VirtualKey::Return);
  EXPECT_TRUE(PumpUntil([&] {
    const Macro macro = Stored(macroId);
    return macro.delay_type == DelayType::Fixed && macro.delay_time > 30000 && macro.delay_time <= kMaxRecordedDelay;
  })) << Stored(macroId).delay_time;
}
