// The profile list as the controller fills it, profile switching with its
// write to the keyboard, renaming and the naming rules.
#include <memory>
#include <nlohmann/json.hpp>

#include "MainWindowFixture.h"
#include "app/AppMessages.h"
#include "app/TextIds.h"
#include "app/WaitDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "model/DeviceDescription.h"
#include "model/VirtualKeys.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "store/KeyAssignmentRules.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/core/ToolTipWindow.h"
#include "store/SettingsStore.h"

namespace {

using nlohmann::json;

constexpr int kA = 0x04;
constexpr int kF7 = 0x40;
constexpr int kF6 = 0x3F;
constexpr unsigned kProfileList = CustomKeyPage::kProfileList;
constexpr unsigned kClicked = 2;

std::vector<std::wstring> Names(KeyboardDlg& dialog) {
  std::vector<std::wstring> names;
  for (const auto& item : dialog.CustomKey().Profiles()) names.push_back(item.name);
  return names;
}

}  // namespace

class ProfileWindowTest : public MainWindowTest {
 protected:
  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  std::string SlotOf(KeyboardDlg& dialog, int code) {
    return std::to_string(dialog.Layout().KeySlot(static_cast<uint32_t>(code)));
  }
  // The list's report of a click on row `index` (the page is hidden while
  // no keyboard is there, so no pointer can reach it).  Returns once the
  // wait dialog the click opens has closed again.
  void ReportProfileClick(KeyboardDlg& dialog, int index) { dialog.OnMessage(kProfileList, kClicked, index, 0); }

  // A user's click on row `index` of the profile list.
  void ClickProfileRow(KeyboardDlg& dialog, int index) {
    auto* list = dynamic_cast<DListBox*>(dialog.CustomKey().ProfileList());
    ASSERT_NE(list, nullptr);
    const CRect row = list->GetRowRect(index);
    ASSERT_FALSE(row.IsRectEmpty());
    ClickAt(CPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2));
  }

  struct Answer {
    bool boxShown = false;
    bool forced = false;
  };
  // The in-place editor leaves `text` on item `index`; a message box that
  // appears is answered with Enter, as the user does, and closed by the
  // test only if Enter does not reach it.
  Answer RenameAnsweringTheBox(KeyboardDlg& dialog, size_t index, int profile, const std::wstring& text) {
    auto answer = std::make_shared<Answer>();
    auto finished = std::make_shared<bool>(false);
    // The box, if any, shows while the rename is handled; once that is
    // over nothing is left to answer.
    Steps()
        .WhenWindowTakesKeys(L"MessageBox", [answer](platform::WindowHandle) { answer->boxShown = true; })
        .Unless([finished] { return *finished; })
        .Key(VirtualKey::Return);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    Steps()
        .Run()
        .Unless([finished] { return *finished; })
        .When("the box answered", [deadline] { return std::chrono::steady_clock::now() > deadline; }, [answer] {
          for (const platform::WindowHandle box : platform::FindWindowsByTitle(L"MessageBox")) {
            answer->forced = true;
            platform::PostMessage(box, platform::WM_CLOSE, 2, 0);
          }
        });
    dialog.CustomKey().SetProfileName(index, text);
    dialog.OnProfileRenamed(index, profile, text);
    *finished = true;
    // The answer's key is released before the next question comes.
    EXPECT_TRUE(PumpUntil([this] { return Steps().Idle(); }));
    PumpUntilIdle();
    return *answer;
  }
};

TEST_F(ProfileWindowTest, FreshStoreGetsThreeProfilesNamedFromText65) {
  KeyboardDlg& dialog = Start();
  const std::wstring word = Text(TextId::ProfileWord);
  EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{word + L" 1", word + L" 2", word + L" 3"}));
  ASSERT_EQ(dialog.CustomKey().SelectedProfileIndex(), 0);
  EXPECT_EQ(dialog.GetCurrentProfile(), dialog.CustomKey().Profiles()[0].id);
  EXPECT_EQ(SettingsStore::Instance().DbGetCurrentProfile(), dialog.GetCurrentProfile());
}

TEST_F(ProfileWindowTest, ClickingAProfileSendsItsKeyMap) {
  KeyboardDlg& dialog = Start();
  const int second = dialog.CustomKey().Profiles().at(1).id;
  KeyAssignmentRules rules(SettingsStore::Instance());
  ASSERT_TRUE(rules.AssignFunction(second, kA, kF7, 0, 0, L"F7").Ok());
  m_control.ClearTrace();
  m_control.ClearState();

  ClickProfileRow(dialog, 1);
  // The click opens the wait dialog; the worker's write closes it.
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentProfile() == second && dialog.CurrentWaitDialog() == nullptr; }));
  EXPECT_EQ(SettingsStore::Instance().DbGetCurrentProfile(), second);
  EXPECT_EQ(State()["key_map"][SlotOf(dialog, kA)], json::array({kF7, 0x20}));
  EXPECT_FALSE(m_control.Trace("output").empty());
  EXPECT_TRUE(platform::FindWindowsByTitle(WaitDlg::kWindowTitle).empty());
  // The page shows the new profile's tip on the key.
  ASSERT_EQ(dialog.CustomKey().KeyTips().size(), 1u);
  EXPECT_EQ(dialog.CustomKey().KeyTips()[0].keyCode, kA);
  EXPECT_EQ(dialog.CustomKey().KeyTips()[0].title, Text(205));
}

TEST_F(ProfileWindowTest, ClickWithoutKeyboardStoresTheProfileAndLeavesNoDialog) {
  Plug(false);
  KeyboardDlg& dialog = Start();
  dialog.LoadProfileList();
  const int third = dialog.CustomKey().Profiles().at(2).id;
  ReportProfileClick(dialog, 2);  // returns only when its wait dialog closed
  EXPECT_EQ(SettingsStore::Instance().DbGetCurrentProfile(), third);
  EXPECT_EQ(dialog.CurrentWaitDialog(), nullptr);
  EXPECT_TRUE(platform::FindWindowsByTitle(WaitDlg::kWindowTitle).empty());
  EXPECT_TRUE(m_control.Trace("output").empty());
}

TEST_F(ProfileWindowTest, ChangeMadeWhileUnpluggedReachesTheKeyboardWhenItComesBack) {
  KeyboardDlg& dialog = Start();
  const int second = dialog.CustomKey().Profiles().at(1).id;
  KeyAssignmentRules rules(SettingsStore::Instance());
  ASSERT_TRUE(rules.AssignFunction(second, kA, kF6, 0, 0, L"F6").Ok());

  Plug(false);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 0; }, kDetectionMs));
  ReportProfileClick(dialog, 1);
  EXPECT_TRUE(m_control.Trace("output").empty());

  m_control.ClearTrace();
  Plug(true);
  const json expected = json::array({kF6, 0x20});
  EXPECT_TRUE(PumpUntil([&] { return State()["key_map"][SlotOf(dialog, kA)] == expected; }, kDetectionMs));
  EXPECT_FALSE(m_control.Trace("output").empty());
}

TEST_F(ProfileWindowTest, DisplayNamesFollowTheLanguage) {
  struct Case {
    int language;
    std::wstring stored;
    std::wstring shown;  // with "~" standing for text 65 of the language
  };
  const Case cases[] = {
      {1033, L"Profil 2", L"~ 2"}, {1055, L"Profile 2", L"~ 2"},
      {1033, L"Profile 2", L"Profile 2"}, {1055, L"Profil 2", L"Profil 2"},
      {1033, L"Gaming", L"Gaming"},
      // Names the user typed are never translated, whatever word they start with.
      {1055, L"Profile of Ali", L"Profile of Ali"}, {1033, L"Profil of Ali", L"Profil of Ali"},
  };
  KeyboardDlg& dialog = Start();
  const int first = dialog.CustomKey().Profiles().at(0).id;
  for (const Case& c : cases) {
    ASSERT_TRUE(SettingsStore::Instance().DbRenameProfile(first, c.stored));
    LanguageId = c.language;
    // Message 2022 re-texts the window in the language now in force.
    dialog.PostMessageW(AppMessage::ApplyLanguage, 0, 0);
    std::wstring expected = c.shown;
    if (expected[0] == L'~') expected = Text(TextId::ProfileWord) + expected.substr(1);
    PumpUntil([&] { return Names(dialog).at(0) == expected; });
    EXPECT_EQ(Names(dialog).at(0), expected) << c.language;
    // The tray's tip names the profile as the list does.
    if (dialog.GetCurrentProfile() == first) {
      const std::wstring tip = dialog.ConnectionStateText();
      EXPECT_NE(tip.find(L", " + expected), std::wstring::npos) << platform::ToUtf8(tip);
    }
  }
  EXPECT_EQ(dialog.GetCurrentProfile(), first) << "the tip was not looked at";
}

TEST_F(ProfileWindowTest, UniqueNamesTakeTheFirstFreeNumberUpTo1000) {
  KeyboardDlg& dialog = Start();
  std::vector<std::wstring> taken{L"Macro 1", L"Macro 2"};
  EXPECT_EQ(dialog.MakeUniqueName(L"Macro", taken), L"Macro 3");
  taken = {L"Macro 2", L"macro 1"};
  EXPECT_EQ(dialog.MakeUniqueName(L"Macro", taken), L"Macro 1");
  taken.clear();
  for (int i = 1; i <= 1000; ++i) taken.push_back(L"Macro " + std::to_wstring(i));
  EXPECT_EQ(dialog.MakeUniqueName(L"Macro", taken), L"Macro 1000");
  taken.pop_back();
  taken.erase(taken.begin() + 499);
  EXPECT_EQ(dialog.MakeUniqueName(L"Macro", taken), L"Macro 500");
}

TEST_F(ProfileWindowTest, BlockedOrEmptyNameIsRefusedAndTheStoredNameComesBack) {
  KeyboardDlg& dialog = Start();
  const auto first = dialog.CustomKey().Profiles().at(0);
  for (const std::wstring& refused : {std::wstring(L"My ShIt profile"), std::wstring()}) {
    const Answer answer = RenameAnsweringTheBox(dialog, 0, first.id, refused);
    EXPECT_TRUE(answer.boxShown);
    EXPECT_FALSE(answer.forced);
    EXPECT_EQ(Names(dialog).at(0), first.name);
    std::wstring stored;
    ASSERT_TRUE(SettingsStore::Instance().DbGetProfileName(first.id, stored));
    EXPECT_EQ(stored, first.name);
  }
  const Answer answer = RenameAnsweringTheBox(dialog, 0, first.id, L"Work");
  EXPECT_FALSE(answer.boxShown);
  EXPECT_EQ(Names(dialog).at(0), L"Work");
  std::wstring stored;
  ASSERT_TRUE(SettingsStore::Instance().DbGetProfileName(first.id, stored));
  EXPECT_EQ(stored, L"Work");
}

// A refused rename puts back the name the list showed, in the language in
// force: a Turkish user's default profile is "Profil 1" again, not the
// stored English word.
TEST_F(ProfileWindowTest, ARefusedRenameShowsTheNameAsTheListShowedIt) {
  for (const int language : {1033, 1055}) {
    SCOPED_TRACE(language);
    LanguageId = language;
    KeyboardDlg& dialog = Start();
    const auto first = dialog.CustomKey().Profiles().at(0);
    auto* list = dynamic_cast<DListBox*>(dialog.CustomKey().ProfileList());
    ASSERT_NE(list, nullptr);
    const std::wstring shown = list->GetItemText(0);
    EXPECT_EQ(shown, Text(TextId::ProfileWord) + L" 1");
    const Answer answer = RenameAnsweringTheBox(dialog, 0, first.id, L"");
    EXPECT_TRUE(answer.boxShown);
    EXPECT_EQ(list->GetItemText(0), shown);
    EXPECT_EQ(Names(dialog).at(0), shown);
    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
  }
}

// A name as long as the rules allow is wider than its row: the row ends in
// an ellipsis, and resting the pointer on it shows the whole name in a tip.
// A name that fits has no tip.
TEST_F(ProfileWindowTest, ANameTooLongForItsRowShowsWholeInATip) {
  KeyboardDlg& dialog = Start();
  const std::wstring longName(32, L'W');
  ASSERT_TRUE(SettingsStore::Instance().DbRenameProfile(dialog.CustomKey().Profiles().at(0).id, longName));
  dialog.LoadProfileList();
  ASSERT_EQ(Names(dialog).at(0), longName);
  auto* list = dynamic_cast<DListBox*>(dialog.CustomKey().ProfileList());
  ASSERT_NE(list, nullptr);
  const auto restOn = [&](int row) {
    const CRect r = list->GetRowRect(row);
    const CPoint at = dialog.ClientToScreen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    return MovePointer(at.x, at.y);
  };
  const auto tipShows = [&](const std::wstring& text) {
    const ToolTipWindow* tip = dialog.GetPaintManager().GetToolTipWindow();
    return tip && tip->IsShown() && tip->GetText() == text;
  };
  ASSERT_TRUE(restOn(0));
  EXPECT_TRUE(PumpUntil([&] { return tipShows(longName); })) << "no tip with the whole name";
  ASSERT_TRUE(restOn(1));
  EXPECT_TRUE(PumpUntil([&] {
    const ToolTipWindow* tip = dialog.GetPaintManager().GetToolTipWindow();
    return !tip || !tip->IsShown();
  })) << "the tip stayed on a name that fits";
  EXPECT_FALSE(tipShows(Names(dialog).at(1)));
}
