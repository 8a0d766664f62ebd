// Writes the keyboard refuses while it stays plugged in: the window tries
// them again by itself, says on the home page that changes have not reached
// the keyboard, tells the user once in a message box, and a refused light
// mode reaches the keyboard after a restart or a replug.
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "MainWindowFixture.h"
#include "app/CUIMessageBox.h"
#include "app/ControlIds.h"
#include "app/TextIds.h"
#include "app/WaitDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/HomePage.h"
#include "app/pages/LightPage.h"
#include "model/VirtualKeys.h"
#include "platform/UiLoop.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MTabCtrl.h"

namespace {

using nlohmann::json;

// The key map goes in reports of 60 bytes, two bytes a key.
constexpr int kSlotsInFirstReport = 30;
constexpr int kF7 = 0x40;
constexpr int kHomeTab = 0;
constexpr int kLightTab = 3;
constexpr int kBreathing = 2;
// Each refused transfer is tried once more at once, so three failures in
// a row make one transfer of the write fail and the next one go through.
constexpr const char* kThreeFailures = "3";
// The longest wait between two tries, with room for the write itself.
constexpr int kLongestRetryMs = 35000;

}  // namespace

class PendingWritesWindowTest : public MainWindowTest {
 protected:
  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  int KeyOnKeyboard(int code) const {
    const json state = State();
    const std::string slot = std::to_string(m_dialog->Layout().KeySlot(static_cast<uint32_t>(code)));
    if (!state.contains("key_map") || !state["key_map"].contains(slot)) return 0;
    return state["key_map"][slot][0].get<int>();
  }
  int LightModeOnKeyboard() const {
    const json state = State();
    return state.contains("light") ? state["light"].value("mode", 0) : 0;
  }
  // The keyboard stays plugged in; its writes fail as `failWrites` says
  // ("all", "none" or the count of the next ones).
  void FailWrites(const std::string& failWrites) {
    // What an earlier test left in the state file is not this keyboard's.
    if (!m_stateCleared) m_control.ClearState();
    m_stateCleared = true;
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=0\nfail_writes=" + failWrites + "\n");
  }
  // Answers the next message box with Enter and counts it.
  void AnswerBoxes() {
    Steps()
        .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle)
        .Then([] {
          // For a look at the box: the whole screen while it shows.
          if (const char* shot = std::getenv("KESTREL_PENDING_SHOT")) {
            const std::string command = std::string("import -window root ") + shot + "-box-" +
                                        std::to_string(LanguageId.load()) + ".png";
            EXPECT_EQ(std::system(command.c_str()), 0);
          }
        })
        .Key(VirtualKey::Return)
        .Then([this] { ++m_boxes; });
  }
  bool BoxesGone() { return platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }
  void ClickRow(DListBox* list, int row) {
    ASSERT_NE(list, nullptr);
    const CRect r = list->GetRowRect(row);
    ASSERT_FALSE(r.IsRectEmpty());
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  void ClickTab(int index) {
    auto* strip = dynamic_cast<MTabCtrl*>(m_dialog->GetControl(FrameId::TabStrip));
    ASSERT_NE(strip, nullptr);
    const CRect item = strip->GetItemInfo(index)->rect;
    ASSERT_FALSE(item.IsRectEmpty());
    ClickAt(CPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->GetCurrentTab() == index; })) << "tab " << index;
  }
  // Gives the second profile F7 on a key that the key map's first report
  // carries (the one three failures keep from the keyboard) and clicks the
  // profile in the list.
  void SwitchToSecondProfile() {
    const int second = m_dialog->CustomKey().Profiles().at(1).id;
    m_key = 0;
    for (const int code : {0x29, 0x3A, 0x35, 0x2B, 0x39, 0xE0}) {
      const int slot = m_dialog->Layout().KeySlot(static_cast<uint32_t>(code));
      if (m_dialog->Layout().HasKeySlot(static_cast<uint32_t>(code)) && slot < kSlotsInFirstReport) m_key = code;
      if (m_key != 0) break;
    }
    ASSERT_NE(m_key, 0) << "no key of the first report";
    KeyAssignmentRules rules(SettingsStore::Instance());
    ASSERT_TRUE(rules.AssignFunction(second, m_key, kF7, 0, 0, L"F7").Ok());
    ClickRow(dynamic_cast<DListBox*>(m_dialog->CustomKey().ProfileList()), 1);
    ASSERT_TRUE(PumpUntil([&] { return SettingsStore::Instance().DbGetCurrentProfile() == second; }));
  }
  void PickLightMode(int mode) {
    ClickTab(kLightTab);
    DListBox* list = m_dialog->Light().ModeList();
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      if (list->GetItemData(i) == mode) row = i;
    }
    ASSERT_GE(row, 0);
    ClickRow(list, row);
    ASSERT_TRUE(PumpUntil([&] { return SettingsStore::Instance().DbGetCurrentLightMode(1) == mode; }));
  }

  int m_boxes = 0;
  int m_key = 0;
  bool m_stateCleared = false;
};

enum class Change { ProfileSwitch, LightMode };

class RefusedWriteTest : public PendingWritesWindowTest, public ::testing::WithParamInterface<Change> {};

// Three failures in a row used to leave the keyboard behind until it was
// unplugged; now a later try carries the change, for the key map as for
// the light mode.
TEST_P(RefusedWriteTest, ReachesTheKeyboardWithoutAReplug) {
  const bool light = GetParam() == Change::LightMode;
  Start();
  FailWrites(kThreeFailures);
  AnswerBoxes();
  if (light) {
    PickLightMode(kBreathing);
  } else {
    SwitchToSecondProfile();
  }
  EXPECT_TRUE(PumpUntil([&] { return light ? LightModeOnKeyboard() == kBreathing : KeyOnKeyboard(m_key) == kF7; }))
      << "the refused write never reached the keyboard";
  // The first refusal was told, and nothing is owed any more.
  EXPECT_TRUE(PumpUntil([&] { return m_boxes == 1 && BoxesGone(); }));
  ClickTab(kHomeTab);
  EXPECT_TRUE(PumpUntil([&] { return m_dialog->Home().PendingText().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Changes, RefusedWriteTest, ::testing::Values(Change::ProfileSwitch, Change::LightMode),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           return info.param == Change::LightMode ? "LightMode" : "ProfileSwitch";
                         });

class PendingLineTest : public PendingWritesWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(PendingLineTest, HomePageSaysChangesAreNotOnTheKeyboardUntilItTakesThem) {
  const int language = GetParam();
  LanguageId = language;
  Start();
  FailWrites("all");
  AnswerBoxes();
  SwitchToSecondProfile();
  ASSERT_TRUE(PumpUntil([&] { return m_boxes == 1 && BoxesGone(); }));
  ClickTab(kHomeTab);
  EXPECT_FALSE(Text(TextId::ChangesPending).empty());
  EXPECT_TRUE(PumpUntil([&] { return m_dialog->Home().PendingText() == Text(TextId::ChangesPending); }));
  if (const char* shot = std::getenv("KESTREL_PENDING_SHOT")) {
    PumpUntilIdle();
    m_dialog->GetPaintManager().GetPaintImage().SavePng(std::string(shot) + "-" + std::to_string(language) + ".png");
  }
  // Refused again and again, told once; then the keyboard takes them.
  FailWrites("none");
  EXPECT_TRUE(PumpUntil([&] { return m_dialog->Home().PendingText().empty(); }, kLongestRetryMs));
  EXPECT_EQ(KeyOnKeyboard(m_key), kF7);
  EXPECT_EQ(m_boxes, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, PendingLineTest, ::testing::Values(1033, 1055));

struct LightCase {
  const char* name;
  bool restart;  // else the keyboard is unplugged and plugged in again
};

class RefusedLightModeTest : public PendingWritesWindowTest, public ::testing::WithParamInterface<LightCase> {};

// A light mode the keyboard refused used to stay behind for good: a
// restart sent nothing and a replug sent only the parameters.
TEST_P(RefusedLightModeTest, ReachesTheKeyboard) {
  Start();
  FailWrites("all");
  AnswerBoxes();
  PickLightMode(kBreathing);
  ASSERT_TRUE(PumpUntil([&] { return m_boxes == 1 && BoxesGone() && m_dialog->CurrentWaitDialog() == nullptr; }));
  EXPECT_NE(LightModeOnKeyboard(), kBreathing);
  if (GetParam().restart) {
    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
    FailWrites("none");
    Start();
  } else {
    Plug(false);
    ASSERT_TRUE(PumpUntil([&] { return m_dialog->GetCurrentTab() == kHomeTab; }, kDetectionMs));
    FailWrites("none");
  }
  EXPECT_TRUE(PumpUntil([&] { return LightModeOnKeyboard() == kBreathing; }, kDetectionMs + kWaitMs))
      << "the keyboard stayed on mode " << LightModeOnKeyboard();
  EXPECT_EQ(SettingsStore::Instance().DbGetCurrentLightMode(1), kBreathing);
}

INSTANTIATE_TEST_SUITE_P(Ways, RefusedLightModeTest,
                         ::testing::Values(LightCase{"Restart", true}, LightCase{"Replug", false}),
                         [](const ::testing::TestParamInfo<LightCase>& info) { return info.param.name; });
