// The custom key page as the user meets it: keys chosen on the keyboard
// picture and given a function from the list, disabled, restored, given a
// macro or a numbered function through the context menu and the custom key
// dialog; the limits; the profile buttons; profile files through the
// program's own file dialog.  Each change is checked in the store and in
// what the virtual keyboard decoded.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "FocusMark.h"
#include "ImportFiles.h"
#include "MainWindowFixture.h"
#include "app/AppMessages.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/CustomKeyDlg.h"
#include "app/TextIds.h"
#include "app/WaitDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/MacroPage.h"
#include "macros/MacroRules.h"
#include "model/AssignmentType.h"
#include "model/VirtualKeys.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "store/ExchangeFile.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"
#include "tests/common/TempFolder.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/controls/KeyFuncControl.h"
#include "toolkit/controls/KeyboardCtrl.h"
#include "toolkit/core/MControl.h"

namespace {

using nlohmann::json;

constexpr int kCustomKeyTab = 1;
// HID usages of keys on the picture and entries of the function list.
constexpr int kA = 0x04;
constexpr int kB = 0x05;
constexpr int kC = 0x06;
constexpr int kQ = 0x14;
constexpr int kF7 = 0x40;
constexpr int kMute = 127;

std::vector<KeyAssignment> Stored(int profile) {
  std::vector<KeyAssignment> rows;
  SettingsStore::Instance().DbListKeyAssignments(profile, 0, rows);
  return rows;
}

std::optional<KeyAssignment> StoredKey(int profile, int key) {
  KeyAssignment row;
  if (!SettingsStore::Instance().DbGetKeyAssignment(profile, 0, key, row)) return std::nullopt;
  return row;
}

// A macro pressing and releasing `key`, stored directly.
int MakeMacro(const std::wstring& name, int virtualKey) {
  SettingsStore& store = SettingsStore::Instance();
  const int id = store.DbAddMacro(name);
  std::vector<MacroEvent> events{MacroEvent{0, id, MacroEventType::Press, 0, virtualKey, 0, L"Q"},
                                 MacroEvent{0, id, MacroEventType::Release, 1, virtualKey, 0, L"Q"}};
  EXPECT_TRUE(store.DbAddMacroEvents(events));
  return id;
}

}  // namespace

class CustomKeyPageTest : public MainWindowTest {
 protected:
  CustomKeyPage& OpenPage() {
    KeyboardDlg& dialog = Start();
    dialog.SelectTabIndex(kCustomKeyTab);
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kCustomKeyTab; }));
    PumpUntilIdle();
    return dialog.CustomKey();
  }
  CustomKeyPage& Page() { return m_dialog->CustomKey(); }
  int Current() { return m_dialog->GetCurrentProfile(); }

  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  json KeyMapEntry(int code) {
    const json map = State()["key_map"];
    const std::string slot = std::to_string(m_dialog->Layout().KeySlot(static_cast<uint32_t>(code)));
    return map.contains(slot) ? map[slot] : json();
  }

  static CPoint Centre(CRect r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  CPoint KeyPoint(int code) {
    for (KEY_INFO* key : Page().Keyboard()->GetKeyItems()) {
      if (static_cast<int>(key->keyCode) == code) return Centre(Page().Keyboard()->KeyWindowRect(*key));
    }
    ADD_FAILURE() << "no key " << code << " on the picture";
    return {};
  }
  CPoint FunctionPoint(int code) {
    KeyFuncControl* list = Page().FunctionList();
    for (const auto& item : list->GetItems()) {
      if (item->code == code) return Centre(list->ItemWindowRect(*item));
    }
    ADD_FAILURE() << "no entry " << code << " in the function list";
    return {};
  }
  void ClickButton(unsigned id) { ClickAt(Centre(Page().Control(id)->GetRect())); }
  // Pumps until the write the last change queued has run and its wait
  // dialog has gone.
  bool WriteDone() {
    // The worker enables the window again a moment after the dialog went;
    // until then the window takes no input.
    return PumpUntil([&] {
      return m_dialog->IsTaskQueueEmpty() && m_dialog->CurrentWaitDialog() == nullptr &&
             m_dialog->GetNativeWindow()->IsEnabled();
    });
  }

  // Runs `action`; a message box appearing meanwhile is answered with
  // `answer` (Return for the first button, Escape for "no") once it has the
  // keyboard.  Returns whether one appeared and went.
  bool AnsweringBox(int answer, const std::function<void()>& action) {
    return AnsweringBox(std::vector<int>{answer}, action);
  }
  // The same with keys typed one after the other (Tab to a button, Enter).
  bool AnsweringBox(const std::vector<int>& keys, const std::function<void()>& action) {
    auto answered = std::make_shared<bool>(false);
    StepList& steps = Steps().WhenWindowTakesKeys(CUIMessageBox::kWindowTitle);
    for (int key : keys) steps.Key(key);
    steps.Then([answered] { *answered = true; });
    action();
    return PumpUntil([&] { return *answered && platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); });
  }
  // Runs `action`, which ends with a message box; closes the box with
  // Enter once it has the keyboard and returns what it said.
  std::wstring BoxSaid(const std::function<void()>& action) {
    auto said = std::make_shared<std::wstring>();
    auto answered = std::make_shared<bool>(false);
    Steps()
        .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle)
        .Then([said] { *said = CUIMessageBox::ShownMessage(); })
        .Key(VirtualKey::Return)
        .Then([answered] { *answered = true; });
    action();
    EXPECT_TRUE(PumpUntil([&] { return *answered && platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }))
        << "no message box";
    return *said;
  }
  // Right-clicks key `code` and clicks the context menu's item `item`
  // (0 restore, 1 macro, 2 function, 3 disable, in the menu's four equal
  // rows); returns once the menu has gone and its choice has been handled.
  void MenuOnKey(int code, int item) {
    auto chosen = std::make_shared<bool>(false);
    Steps()
        .WhenWindowShown(L"Menu Window")
        .ClickIn(L"Menu Window",
                 [item](const platform::Rect& r) {
                   return platform::Point{(r.left + r.right) / 2, r.top + (r.bottom - r.top) * (2 * item + 1) / 8};
                 })
        .Then([chosen] { *chosen = true; });
    ClickAt(KeyPoint(code), 3);
    // The chosen item reaches the window after the menu has gone.
    EXPECT_TRUE(PumpUntil([&] { return *chosen && platform::FindWindowsByTitle(L"Menu Window").empty(); }))
        << "menu item " << item << " was not chosen";
    PumpUntilIdle();
  }
  // In the custom key dialog: opens the choices and moves `downs` rows down
  // with the keyboard, takes that row, then stores with Enter.  The steps
  // may be followed by more.
  StepList& ChooseInDialog(int downs) {
    StepList& steps =
        Steps()
            .WhenWindowTakesKeys(CustomKeyDlg::kWindowTitle)
            // The choices box: 200..600 x 172..210 of the dialog.
            .ClickIn(CustomKeyDlg::kWindowTitle,
                     [](const platform::Rect& r) { return platform::Point{r.left + 400, r.top + 191}; })
            .When("choices open", [] { return StepScript::HoldsInput(L"ComboWnd"); });
    for (int i = 0; i < downs; ++i) steps.Key(VirtualKey::Down);
    return steps.Key(VirtualKey::Return)
        .When("choices closed", [] {
          return StepScript::Shown(L"ComboWnd") == 0 &&
                 platform::HasKeyboardFocus(StepScript::Shown(CustomKeyDlg::kWindowTitle));
        })
        .Key(VirtualKey::Return);
  }
  // Whether the custom key dialog shows the focus mark around `box` (its
  // client coordinates), as the server has the window's pixels.
  static bool DialogMarks(CRect box) {
    const platform::Window* window = platform::WindowFromHandle(StepScript::Shown(CustomKeyDlg::kWindowTitle));
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!window || !window->CaptureContents(pixels, width, height)) return false;
    const auto probe = [&](int x, int y) -> uint32_t {
      return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<size_t>(y) * width + x] : 0;
    };
    return focus_mark::AroundBox(probe, box.left, box.top, box.right, box.bottom);
  }
  // Tab (Shift+Tab when `back`) in the dialog, then a wait for the mark
  // around `box`.
  static StepList& TabToMark(StepList& steps, CRect box, const std::string& what, bool back = false) {
    if (back) steps.Input("shift down", [] { return platform::SynthesizeKey(VirtualKey::Shift, true); });
    steps.Key(VirtualKey::Tab);
    if (back) steps.Input("shift up", [] { return platform::SynthesizeKey(VirtualKey::Shift, false); });
    return steps.When("the mark around " + what, [box] { return DialogMarks(box); });
  }
  // Whether the custom key dialog has gone and what it stored is written.
  bool DialogDone() {
    return PumpUntil([] { return platform::FindWindowsByTitle(CustomKeyDlg::kWindowTitle).empty(); }) && WriteDone();
  }
  void AssignFromList(int key, int function) {
    ClickAt(KeyPoint(key));
    ClickAt(FunctionPoint(function));
  }
};

TEST_F(CustomKeyPageTest, FunctionListDisableAndRestoreReachTheKeyboard) {
  CustomKeyPage& page = OpenPage();
  const int profile = Current();
  m_control.ClearState();

  AssignFromList(kA, kF7);
  ASSERT_TRUE(WriteDone());
  std::optional<KeyAssignment> a = StoredKey(profile, kA);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->macro_type, AssignmentType::Function);
  EXPECT_EQ(a->macro_value, kF7);
  EXPECT_EQ(a->macro_desc, L"F7");
  EXPECT_EQ(KeyMapEntry(kA), json::array({kF7, 0x20}));
  ASSERT_EQ(page.KeyTips().size(), 1u);
  EXPECT_EQ(page.KeyTips()[0].title, Text(205));
  EXPECT_EQ(page.KeyTips()[0].description, L"F7");
  // The chosen entry stays checked; choosing another key clears the mark,
  // coming back to A shows it again.
  KeyFuncControl* list = page.FunctionList();
  ASSERT_GE(list->GetCheckedIndex(), 0);
  EXPECT_EQ(list->GetItems()[static_cast<size_t>(list->GetCheckedIndex())]->code, kF7);
  ClickAt(KeyPoint(kB));
  EXPECT_LT(list->GetCheckedIndex(), 0);
  ClickAt(KeyPoint(kA));
  ASSERT_GE(list->GetCheckedIndex(), 0);
  EXPECT_EQ(list->GetItems()[static_cast<size_t>(list->GetCheckedIndex())]->code, kF7);

  // A media entry (code 500 and up would be type 12; these are below).
  AssignFromList(kC, kMute);
  ASSERT_TRUE(WriteDone());
  ASSERT_TRUE(StoredKey(profile, kC));
  EXPECT_EQ(StoredKey(profile, kC)->macro_value, kMute);
  EXPECT_EQ(StoredKey(profile, kC)->macro_desc, Text(236));

  MenuOnKey(kB, 3);
  ASSERT_TRUE(WriteDone());
  ASSERT_TRUE(StoredKey(profile, kB));
  EXPECT_EQ(StoredKey(profile, kB)->macro_type, AssignmentType::Disabled);
  EXPECT_EQ(KeyMapEntry(kB), json::array({0, 0x20}));

  MenuOnKey(kA, 0);
  ASSERT_TRUE(WriteDone());
  EXPECT_FALSE(StoredKey(profile, kA));
  EXPECT_TRUE(KeyMapEntry(kA).is_null()) << State()["key_map"].dump();
  EXPECT_EQ(KeyMapEntry(kB), json::array({0, 0x20}));
  EXPECT_EQ(page.SelectedKey(), CustomKeyPage::kNoKey);
  EXPECT_EQ(page.Keyboard()->GetSelectItem(), -1);
  std::vector<int> tipped;
  for (const auto& tip : page.KeyTips()) tipped.push_back(tip.keyCode);
  EXPECT_EQ(tipped, (std::vector<int>{kC, kB}));
  EXPECT_EQ(page.KeyTips()[1].title, Text(202));
}

TEST_F(CustomKeyPageTest, MacroAndNumberedFunctionThroughTheDialog) {
  CustomKeyPage& page = OpenPage();
  const int macro = MakeMacro(L"Makro 1", 'Q');
  ASSERT_GT(SettingsStore::Instance().DbAddMacro(L"Nothing"), 0);
  const int profile = Current();
  m_control.ClearState();

  // The dialog lists the macros by their shown names; the first is chosen.
  ChooseInDialog(0);
  MenuOnKey(kA, 1);
  ASSERT_TRUE(DialogDone());
  std::optional<KeyAssignment> a = StoredKey(profile, kA);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->macro_type, AssignmentType::Macro);
  EXPECT_EQ(a->macro_value, macro);
  EXPECT_EQ(a->macro_desc, Text(TextId::MacroWord) + L" 1");
  json entry = KeyMapEntry(kA);
  ASSERT_TRUE(entry.is_array()) << State().dump();
  EXPECT_EQ(entry[1], 0x40);
  json macros = State()["macros"];
  ASSERT_EQ(macros.size(), 1u);
  ASSERT_EQ(macros[0]["events"].size(), 2u);
  EXPECT_EQ(macros[0]["events"][0]["usage"], kQ);

  // The empty macro is refused with a message; the dialog stays open until
  // Escape and nothing is stored.
  auto boxes = std::make_shared<int>(0);
  auto closed = std::make_shared<bool>(false);
  ChooseInDialog(1)
      .When("the refusal has the keyboard",
            [] { return platform::HasKeyboardFocus(StepScript::Shown(CUIMessageBox::kWindowTitle)); },
            [boxes] { ++*boxes; })
      .Key(VirtualKey::Return)
      .When("the dialog has the keyboard again",
            [] {
              return StepScript::Shown(CUIMessageBox::kWindowTitle) == 0 &&
                     platform::HasKeyboardFocus(StepScript::Shown(CustomKeyDlg::kWindowTitle));
            })
      .Key(VirtualKey::Escape)
      .Then([closed] { *closed = true; });
  MenuOnKey(kB, 1);
  ASSERT_TRUE(PumpUntil([&] { return *closed; }));
  ASSERT_TRUE(DialogDone());
  EXPECT_EQ(*boxes, 1) << "an empty macro is refused with a message";
  EXPECT_FALSE(StoredKey(profile, kB));
  EXPECT_TRUE(platform::FindWindowsByTitle(CustomKeyDlg::kWindowTitle).empty());

  // A numbered function: the third of the list.
  ChooseInDialog(2);
  MenuOnKey(kC, 2);
  ASSERT_TRUE(DialogDone());
  std::optional<KeyAssignment> c = StoredKey(profile, kC);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->macro_type, AssignmentType::Shortcut);
  EXPECT_EQ(c->macro_value, 3);
  EXPECT_EQ(c->macro_desc, Text(703));
  entry = KeyMapEntry(kC);
  ASSERT_TRUE(entry.is_array());
  EXPECT_EQ(entry[1], 0x40);
  EXPECT_EQ(State()["macros"].size(), 2u);
  bool tipShown = false;
  for (const auto& tip : page.KeyTips()) {
    if (tip.keyCode == kC) tipShown = tip.title == Text(209) && tip.description == Text(703);
  }
  EXPECT_TRUE(tipShown);
}

// Enter held down to take a row of the choices: the list closes on the
// press, and the repeats the server sends while the key stays down reach
// the dialog.  They are not a second Enter: the dialog stays open and
// stores nothing until a key is pressed in it.
TEST_F(CustomKeyPageTest, EnterHeldToChooseDoesNotAlsoStore) {
  OpenPage();
  MakeMacro(L"Makro 1", 'Q');
  MakeMacro(L"Makro 2", 'Q');
  const int profile = Current();
  auto closedAt = std::make_shared<uint64_t>(0);
  auto openAfter = std::make_shared<bool>(false);
  auto escaped = std::make_shared<bool>(false);
  Steps()
      .WhenWindowTakesKeys(CustomKeyDlg::kWindowTitle)
      .ClickIn(CustomKeyDlg::kWindowTitle,
               [](const platform::Rect& r) { return platform::Point{r.left + 400, r.top + 191}; })
      .When("choices open", [] { return StepScript::HoldsInput(L"ComboWnd"); })
      .Key(VirtualKey::Down)
      .Input("enter down", [] { return platform::SynthesizeKey(VirtualKey::Return, true); })
      .When("choices closed", [] { return StepScript::Shown(L"ComboWnd") == 0; },
            [closedAt] { *closedAt = platform::KeyEventsRead(); })
      // A repeat comes as a release and a press; the hand types nothing
      // meanwhile.
      .When("the held key repeated",
            [closedAt] {
              return platform::KeyEventsRead() >= *closedAt + 2 ||
                     StepScript::Shown(CustomKeyDlg::kWindowTitle) == 0;
            })
      .Input("enter up", [] { return platform::SynthesizeKey(VirtualKey::Return, false); })
      .Then([openAfter] { *openAfter = StepScript::Shown(CustomKeyDlg::kWindowTitle) != 0; })
      .When("the dialog with the keyboard",
            [] { return platform::HasKeyboardFocus(StepScript::Shown(CustomKeyDlg::kWindowTitle)); })
      .Key(VirtualKey::Escape)
      .Then([escaped] { *escaped = true; });
  MenuOnKey(kA, 1);
  EXPECT_TRUE(PumpUntil([&] { return *escaped; }));
  ASSERT_TRUE(DialogDone());
  EXPECT_TRUE(*openAfter) << "the repeats of the Enter that chose a row stored the dialog";
  EXPECT_FALSE(StoredKey(profile, kA));
}

TEST_F(CustomKeyPageTest, TheThirteenthAssignmentOfEachKindIsRefused) {
  CustomKeyPage& page = OpenPage();
  MakeMacro(L"Makro 1", 'Q');
  const int profile = Current();
  KeyAssignmentRules rules(SettingsStore::Instance());
  // Twelve of each kind, on usages 8..19 and 20..31.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(rules.AssignFunction(profile, 0x08 + i, kF7, 0, 0, L"F7").Ok());
    ASSERT_TRUE(rules.AssignShortcut(profile, 0x14 + i, 1 + i, Text(701 + i)).Ok());
  }
  m_dialog->ShowAssignments(profile);
  const size_t before = Stored(profile).size();

  EXPECT_TRUE(AnsweringBox(VirtualKey::Return, [&] { AssignFromList(kA, kF7); }));
  EXPECT_FALSE(StoredKey(profile, kA));
  EXPECT_LT(page.FunctionList()->GetCheckedIndex(), 0) << "the refused entry is not marked";

  // The macro limit is asked before the dialog, which does not open: a
  // short look shows that it does not come after the answer either.
  auto dialogSeen = std::make_shared<bool>(false);
  Steps().Run().MayNeverComplete().When(
      "the dialog", [] { return !platform::FindWindowsByTitle(CustomKeyDlg::kWindowTitle).empty(); },
      [dialogSeen] { *dialogSeen = true; });
  EXPECT_TRUE(AnsweringBox(VirtualKey::Return, [&] { MenuOnKey(kA, 1); }));
  PumpFor(200);
  EXPECT_FALSE(*dialogSeen);
  EXPECT_FALSE(StoredKey(profile, kA));
  EXPECT_EQ(Stored(profile).size(), before);

  // The Fn key cannot be chosen at all.
  EXPECT_TRUE(AnsweringBox(VirtualKey::Return, [&] { ClickAt(KeyPoint(kFnKeyCode)); }));
  EXPECT_EQ(page.SelectedKey(), CustomKeyPage::kNoKey);
}

// A profile file over a limit is refused with a message and adds nothing.
TEST_F(CustomKeyPageTest, AProfileFileOverALimitIsRefusedWithAMessage) {
  CustomKeyPage& page = OpenPage();
  std::string items;
  for (int i = 0; i < 81; ++i) items += "<item type=\"" + std::to_string(2 + i % 2) + "\" value=\"65\"/>\r\n";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"p\"/>";
  const std::pair<const char*, std::string> files[] = {
      {"Large.xml", head + "<keyitems/></profile>\r\n" + std::string(kMaxProfileFileBytes, ' ')},
      {"Long.xml", head + "<keyitems><item fn_layer=\"0\" key_code=\"4\" macro_type=\"3\" macro_value=\"1\"/>"
                          "</keyitems><macroinfo name=\"m\" macro_id=\"1\"><macroitems>\r\n" + items +
                       "</macroitems></macroinfo></profile>\r\n"},
  };
  const TempFolder temp("kestrel-import-limits");
  ASSERT_TRUE(temp.IsValid());
  const std::filesystem::path folder = temp.Root();
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    std::vector<Profile> before, after;
    SettingsStore::Instance().DbListProfiles(before);
    bool imported = true;
    EXPECT_TRUE(AnsweringBox(VirtualKey::Return, [&] { imported = page.ImportProfileFrom(path.wstring()); }));
    EXPECT_FALSE(imported);
    SettingsStore::Instance().DbListProfiles(after);
    EXPECT_EQ(after.size(), before.size());
  }
}

// Every import ends with a message box: one that cannot be read names the
// file and says why, and the store stays as it was; one that can says what
// was added under which names.
TEST_F(CustomKeyPageTest, EveryImportEndsWithAMessageBox) {
  CustomKeyPage& page = OpenPage();
  SettingsStore& store = SettingsStore::Instance();
  const auto counts = [&store] {
    std::vector<Profile> profiles;
    std::vector<Macro> macros;
    store.DbListProfiles(profiles);
    store.DbListMacros(macros);
    return std::make_pair(profiles.size(), macros.size());
  };
  const auto before = counts();
  const int current = Current();
  for (const UnreadableFile& file : MakeUnreadableFiles(m_temp.Path("imports"), kMaxProfileFileBytes, 545)) {
    SCOPED_TRACE(file.what);
    bool imported = true;
    const std::wstring said = BoxSaid([&] { imported = page.ImportProfileFrom(platform::FromUtf8(file.path)); });
    EXPECT_FALSE(imported);
    EXPECT_NE(said.find(platform::FromUtf8(LeafName(file.path))), std::wstring::npos) << platform::ToUtf8(said);
    EXPECT_NE(said.find(Text(file.reason != 0 ? file.reason : 1204)), std::wstring::npos) << platform::ToUtf8(said);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(Current(), current);
  }

  // A shared profile whose F1 plays its own "Macro 1": the file's macro
  // comes in beside the user's, under a name of its own.
  MakeMacro(Text(TextId::MacroWord) + L" 1", 'Q');
  const std::string shared = m_temp.Path("imports") + "/Shared.xml";
  std::ofstream(shared, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n"
         "<item fn_layer=\"0\" key_code=\"58\" macro_type=\"3\" macro_value=\"1\"/>\r\n</keyitems>\r\n"
         "<macroinfo name=\"" << platform::ToUtf8(Text(TextId::MacroWord)) << " 1\" macro_id=\"1\" times=\"1\" "
         "type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n<item desc=\"Z\" type=\"2\" value=\"90\" delay_time=\"0\"/>\r\n"
         "<item desc=\"Z\" type=\"3\" value=\"90\" delay_time=\"0\"/>\r\n</macroitems>\r\n</macroinfo>\r\n</profile>\r\n";
  bool imported = false;
  const std::wstring said = BoxSaid([&] { imported = page.ImportProfileFrom(platform::FromUtf8(shared)); });
  ASSERT_TRUE(imported);
  const std::wstring ownName = Text(TextId::MacroWord) + L" 1 - 2";
  EXPECT_NE(said.find(L"\"Shared\""), std::wstring::npos) << platform::ToUtf8(said);
  EXPECT_NE(said.find(ownName), std::wstring::npos) << platform::ToUtf8(said);
  const std::optional<KeyAssignment> f1 = StoredKey(Current(), 58);
  ASSERT_TRUE(f1);
  Macro played;
  ASSERT_TRUE(store.DbGetMacro(f1->macro_value, played));
  EXPECT_EQ(played.name, ownName);
  std::vector<MacroEvent> events;
  ASSERT_EQ(store.DbListMacroEvents(f1->macro_value, events), 2);
  EXPECT_EQ(events[0].value, 90);
}

TEST_F(CustomKeyPageTest, AddAndDeleteProfilesWithTheQuestionFirst) {
  CustomKeyPage& page = OpenPage();
  const std::wstring word = Text(TextId::ProfileWord);
  ClickButton(CustomKeyId::Add);
  ASSERT_TRUE(WriteDone());
  ASSERT_EQ(page.Profiles().size(), 4u);
  EXPECT_EQ(page.Profiles()[3].name, word + L" 4");
  EXPECT_EQ(page.SelectedProfileIndex(), 3);
  EXPECT_EQ(Current(), page.Profiles()[3].id);

  // The second profile, selected, is deleted only after "yes".
  ClickAt(Centre(dynamic_cast<DListBox*>(page.ProfileList())->GetRowRect(1)));
  ASSERT_TRUE(WriteDone());
  const int second = page.Profiles()[1].id;
  EXPECT_TRUE(AnsweringBox(VirtualKey::Escape, [&] { ClickButton(CustomKeyId::Delete); }));
  EXPECT_EQ(page.Profiles().size(), 4u);
  EXPECT_EQ(page.Profiles()[1].id, second);
  // A bare Enter says "no" to a deletion; "yes" is chosen with Tab.
  EXPECT_TRUE(AnsweringBox({VirtualKey::Tab, VirtualKey::Return}, [&] { ClickButton(CustomKeyId::Delete); }));
  ASSERT_TRUE(WriteDone());
  ASSERT_EQ(page.Profiles().size(), 3u);
  std::wstring name;
  EXPECT_FALSE(SettingsStore::Instance().DbGetProfileName(second, name));
  // The item before the deleted one is both selected and current.
  EXPECT_EQ(page.SelectedProfileIndex(), 0);
  EXPECT_EQ(dynamic_cast<DListBox*>(page.ProfileList())->GetCurSel(), 0);
  EXPECT_EQ(Current(), page.Profiles()[0].id);
  EXPECT_EQ(SettingsStore::Instance().DbGetCurrentProfile(), page.Profiles()[0].id);
}

TEST_F(CustomKeyPageTest, RenameButtonEditsTheSelectedProfileInPlace) {
  CustomKeyPage& page = OpenPage();
  const int first = page.Profiles()[0].id;
  const size_t length = page.Profiles()[0].name.size();
  ClickButton(CustomKeyId::Rename);
  auto* list = dynamic_cast<DListBox*>(page.ProfileList());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    return list->GetEditor() && list->GetEditor()->IsOpen() &&
           platform::HasKeyboardFocus(list->GetEditor()->GetWindow().GetHandle());
  })) << "the name did not open for editing";
  EXPECT_TRUE(TypeKey(VirtualKey::End));
  for (size_t i = 0; i < length; ++i) EXPECT_TRUE(TypeKey(VirtualKey::Back));
  for (int vk : {int{'D'}, int{'E'}, int{'S'}, int{'K'}}) EXPECT_TRUE(TypeKey(vk));
  EXPECT_TRUE(TypeKey(VirtualKey::Return));
  std::wstring stored;
  EXPECT_TRUE(PumpUntil([&] {
    return SettingsStore::Instance().DbGetProfileName(first, stored) && stored == L"desk" && WriteDone();
  })) << "stored: " << std::string(stored.begin(), stored.end());
  EXPECT_EQ(stored, L"desk");
  EXPECT_EQ(page.Profiles()[0].name, L"desk");
}

TEST_F(CustomKeyPageTest, AnExportedProfileComesBackUnderTheFileNameWithItsMacros) {
  // Our own file dialog: no desktop portal, no zenity or kdialog.
  ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv noPath("PATH", std::string("/nonexistent"));
  std::filesystem::create_directories(m_temp.Path("home"));
  CustomKeyPage& page = OpenPage();
  const int macro = MakeMacro(L"Greeting", 'Q');
  const int profile = Current();
  KeyAssignmentRules rules(SettingsStore::Instance());
  ASSERT_TRUE(rules.AssignFunction(profile, kA, kF7, 0, 0, L"F7").Ok());
  ASSERT_TRUE(rules.AssignMacro(profile, kB, macro, L"Greeting").Ok());

  // Types "game.xml" into the file dialog titled `title` after `erase`
  // backspaces, then Enter, once the dialog has the keyboard.
  auto typeName = [this](const std::wstring& title, size_t erase) {
    StepList& steps = Steps().WhenWindowTakesKeys(title);
    for (size_t i = 0; i < erase; ++i) steps.Key(VirtualKey::Back);
    for (int vk : {int{'G'}, int{'A'}, int{'M'}, int{'E'}, VirtualKey::OemPeriod, int{'X'}, int{'M'}, int{'L'}}) {
      steps.Key(vk);
    }
    steps.Key(VirtualKey::Return);
  };
  typeName(Text(159), page.Profiles()[0].name.size() + 4);
  ClickButton(CustomKeyId::Export);
  const std::string file = m_temp.Path("home") + "/game.xml";
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(file) && platform::FindWindowsByTitle(Text(159)).empty(); }));

  // The macro goes; the import brings it back with its events.
  ASSERT_TRUE(SettingsStore::Instance().DbDeleteMacro(macro));
  m_control.ClearState();
  typeName(Text(26), 0);
  auto reported = std::make_shared<std::wstring>();
  Steps()
      .WhenWindowTakesKeys(CUIMessageBox::kWindowTitle)
      .Then([reported] { *reported = CUIMessageBox::ShownMessage(); })
      .Key(VirtualKey::Return);
  ClickButton(CustomKeyId::Import);
  ASSERT_TRUE(PumpUntil([&] { return page.Profiles().size() == 4u; }));
  ASSERT_TRUE(WriteDone());
  ASSERT_EQ(page.Profiles().size(), 4u);
  EXPECT_EQ(page.Profiles()[3].name, L"game");
  ASSERT_TRUE(PumpUntil([&] { return !reported->empty(); }));
  EXPECT_NE(reported->find(L"\"game\""), std::wstring::npos) << platform::ToUtf8(*reported);
  EXPECT_EQ(page.SelectedProfileIndex(), 3);
  const int imported = page.Profiles()[3].id;
  EXPECT_EQ(Current(), imported);
  std::optional<KeyAssignment> a = StoredKey(imported, kA);
  std::optional<KeyAssignment> b = StoredKey(imported, kB);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->macro_value, kF7);
  EXPECT_EQ(b->macro_type, AssignmentType::Macro);
  EXPECT_NE(b->macro_value, macro);
  Macro copy;
  ASSERT_TRUE(SettingsStore::Instance().DbGetMacro(b->macro_value, copy));
  EXPECT_EQ(copy.name, L"Greeting");
  EXPECT_EQ(m_dialog->Macros().MacroList()->GetItemCount(), 1);
  EXPECT_EQ(KeyMapEntry(kA), json::array({kF7, 0x20}));
  const json macros = State()["macros"];
  ASSERT_EQ(macros.size(), 1u);
  ASSERT_EQ(macros[0]["events"].size(), 2u);
  EXPECT_EQ(macros[0]["events"][0]["usage"], kQ);
}

// Without the mouse: Tab and Shift+Tab walk the dialog's controls in
// reading order, both drop-downs included, each marked on the screen; Enter
// opens a drop-down, Escape closes only it and then the dialog, storing
// nothing; the arrows choose in a closed drop-down and Enter on the store
// button stores that choice.
TEST_F(CustomKeyPageTest, TheDialogIsUsedWithTheKeyboardAlone) {
  OpenPage();
  const int profile = Current();
  // The dialog's places (660 x 360): close cross, kind, choices, store.
  const CRect close(614, 12, 644, 42), kind(200, 120, 600, 158), choices(200, 172, 600, 210),
      store(250, 278, 410, 316);
  struct Stop {
    CRect box;
    const char* what;
    bool back;
  };
  const Stop walk[] = {{close, "close", false},      {kind, "kind", false},        {choices, "choices", false},
                       {store, "store", false},      {close, "close again", false}, {store, "store (back)", true},
                       {choices, "choices (back)", true}};
  const json before = KeyMapEntry(kA);
  auto escaped = std::make_shared<bool>(false);
  StepList& steps = Steps().WhenWindowTakesKeys(CustomKeyDlg::kWindowTitle);
  for (const Stop& stop : walk) TabToMark(steps, stop.box, stop.what, stop.back);
  steps.Key(VirtualKey::Return)
      .When("choices open", [] { return StepScript::HoldsInput(L"ComboWnd"); })
      .Key(VirtualKey::Escape)
      .When("only the choices closed",
            [] {
              return StepScript::Shown(L"ComboWnd") == 0 &&
                     platform::HasKeyboardFocus(StepScript::Shown(CustomKeyDlg::kWindowTitle));
            })
      .When("the mark still on the choices", [choices] { return DialogMarks(choices); })
      .Key(VirtualKey::Down)
      .Key(VirtualKey::Escape)
      .Then([escaped] { *escaped = true; });
  MenuOnKey(kA, 2);
  ASSERT_TRUE(PumpUntil([&] { return *escaped; }));
  ASSERT_TRUE(DialogDone());
  EXPECT_FALSE(StoredKey(profile, kA)) << "Escape stored a choice";
  EXPECT_EQ(KeyMapEntry(kA), before) << "Escape sent a choice";

  // Again: the third function chosen with the arrows, stored with Enter on
  // the store button.
  StepList& again = Steps().WhenWindowTakesKeys(CustomKeyDlg::kWindowTitle);
  TabToMark(again, close, "close");
  TabToMark(again, kind, "kind");
  TabToMark(again, choices, "choices");
  again.Key(VirtualKey::Down).Key(VirtualKey::Down);
  TabToMark(again, store, "store").Key(VirtualKey::Return);
  MenuOnKey(kA, 2);
  ASSERT_TRUE(DialogDone());
  std::optional<KeyAssignment> a = StoredKey(profile, kA);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->macro_type, AssignmentType::Shortcut);
  EXPECT_EQ(a->macro_value, 3);
  EXPECT_EQ(a->macro_desc, Text(703));
  const json entry = KeyMapEntry(kA);
  ASSERT_TRUE(entry.is_array());
  EXPECT_EQ(entry[1], 0x40);
}

// The key menu from the keyboard: Tab to the picture, the arrows to a key,
// the menu key opens the menu under that key, the arrows and Enter choose
// in it, and Escape leaves the dialog it opened with nothing stored.
TEST_F(CustomKeyPageTest, TheKeyMenuOpensFromTheKeyboardUnderTheMarkedKey) {
  OpenPage();
  const int profile = Current();
  KeyboardCtrl* picture = Page().Keyboard();
  PaintManager& manager = m_dialog->GetPaintManager();
  m_dialog->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return platform::HasKeyboardFocus(m_dialog->GetSafeHwnd()); }));
  for (int i = 0; i < 40 && manager.GetFocusControl() != picture; ++i) {
    const MControl* before = manager.GetFocusControl();
    ASSERT_TRUE(TypeKey(VirtualKey::Tab));
    ASSERT_TRUE(PumpUntil([&] { return manager.GetFocusControl() != before; }));
  }
  ASSERT_EQ(manager.GetFocusControl(), picture) << "Tab never reached the picture";
  const auto selectedCode = [&] {
    const int index = picture->GetSelectItem();
    const auto keys = picture->GetKeyItems();
    return index >= 0 && index < static_cast<int>(keys.size()) ? static_cast<int>(keys[index]->keyCode) : -1;
  };
  const CPoint a = KeyPoint(kA);
  for (int i = 0; i < 30 && selectedCode() != kA; ++i) {
    const CRect mark = picture->GetFocusMarkRect();
    const CPoint at = Centre(mark);
    int key = a.x < at.x ? VirtualKey::Left : VirtualKey::Right;
    if (std::abs(a.y - at.y) > mark.Height() / 2) key = a.y < at.y ? VirtualKey::Up : VirtualKey::Down;
    const int before = picture->GetSelectItem();
    ASSERT_TRUE(TypeKey(key));
    ASSERT_TRUE(PumpUntil([&] { return picture->GetSelectItem() != before; }));
  }
  ASSERT_EQ(selectedCode(), kA) << "the arrows never reached A";

  const CRect keyOnScreen(m_dialog->ClientToScreen(CPoint(picture->GetFocusMarkRect().left, 0)).x,
                          m_dialog->ClientToScreen(CPoint(0, picture->GetFocusMarkRect().bottom)).y, 0, 0);
  auto menuPlace = std::make_shared<platform::Rect>();
  auto closed = std::make_shared<bool>(false);
  Steps()
      .WhenWindowShown(L"Menu Window",
                       [menuPlace](platform::WindowHandle menu) {
                         *menuPlace = platform::WindowFromHandle(menu)->GetWindowRect();
                       })
      .Key(VirtualKey::Down)
      .Key(VirtualKey::Down)
      .Key(VirtualKey::Down)
      .Key(VirtualKey::Return);
  Steps().WhenWindowTakesKeys(CustomKeyDlg::kWindowTitle).Key(VirtualKey::Escape).Then([closed] { *closed = true; });
  ASSERT_TRUE(TypeKey(VirtualKey::Application));
  ASSERT_TRUE(PumpUntil([&] { return *closed; })) << "the function dialog never came";
  ASSERT_TRUE(DialogDone());
  EXPECT_NEAR(menuPlace->left, keyOnScreen.left, 8) << "the menu is not under the key";
  EXPECT_NEAR(menuPlace->top, keyOnScreen.top, 8) << "the menu is not under the key";
  EXPECT_FALSE(StoredKey(profile, kA)) << "Escape stored a choice";
}

// The function dialog's heading and the picture's tip over a key name the
// key in the language: a Turkish user reads Turkish words, with the names
// printed on keys ("F9", "Shift") as they are.
TEST_F(CustomKeyPageTest, TheDialogAndTheTipNameTheKeyInTheLanguage) {
  struct Case {
    int code;
    const wchar_t* english;
    const wchar_t* turkish;
  };
  const Case cases[] = {
      {kQ, L"Letter Q", L"Q harfi"},
      {0x1F, L"Digit 2", L"2 rakamı"},
      {0xE1, L"Left Shift", L"Sol Shift"},
      {0xE3, L"Left Windows", L"Sol Windows"},
      {0x2F, L"Left bracket", L"Sol köşeli ayraç"},
      {0x52, L"Up arrow", L"Yukarı ok"},
      {0x50, L"Left arrow", L"Sol ok"},
      {0x2C, L"Space", L"Boşluk"},
      {0x35, L"Grave accent and tilde", L"Ters tırnak ve yaklaşık işareti"},
      {0x42, L"F9 / Fn: Mute", L"F9 / Fn: Sessiz"},
      {0x29, L"Escape", L"Escape"},
  };
  for (const int language : {1033, 1055}) {
    LanguageId = language;
    OpenPage();
    for (const Case& c : cases) {
      const std::wstring expected = language == 1055 ? c.turkish : c.english;
      SCOPED_TRACE("key " + std::to_string(c.code) + " in " + std::to_string(language));
      std::wstring tip;
      for (KEY_INFO* key : Page().Keyboard()->GetKeyItems()) {
        if (static_cast<int>(key->keyCode) == c.code) tip = key->description;
      }
      EXPECT_EQ(tip, expected) << "the tip";
      auto heading = std::make_shared<std::wstring>();
      auto closed = std::make_shared<bool>(false);
      Steps()
          .WhenWindowTakesKeys(CustomKeyDlg::kWindowTitle)
          .Then([heading] {
            const platform::Window* window = platform::WindowFromHandle(StepScript::Shown(CustomKeyDlg::kWindowTitle));
            if (auto* dialog = window ? dynamic_cast<CustomKeyDlg*>(window->GetHandler()) : nullptr) {
              *heading = ui::GetText(dialog->GetControl(CustomKeyDlg::kKeyName));
            }
          })
          .Key(VirtualKey::Escape)
          .Then([closed] { *closed = true; });
      MenuOnKey(c.code, 2);
      ASSERT_TRUE(PumpUntil([&] { return *closed; })) << "the function dialog never came";
      ASSERT_TRUE(DialogDone());
      EXPECT_EQ(*heading, expected) << "the dialog's heading";
    }
    // The next language starts a window of its own, as a new start would.
    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
  }
}

// A function chosen in Turkish is named in English once English is in
// force: in the key's tip and in what kestrelctl shows (the stored column
// keeps the words of the moment, as the file format has it).
TEST_F(CustomKeyPageTest, AFunctionChosenInTurkishIsNamedInTheLanguageInForce) {
  LanguageId = 1055;
  CustomKeyPage& page = OpenPage();
  const int profile = Current();
  AssignFromList(kC, kMute);
  ASSERT_TRUE(WriteDone());
  ASSERT_TRUE(StoredKey(profile, kC));
  EXPECT_EQ(StoredKey(profile, kC)->macro_desc, L"Sessiz");
  ASSERT_EQ(page.KeyTips().size(), 1u);
  EXPECT_EQ(page.KeyTips()[0].description, L"Sessiz");

  LanguageId = 1033;
  m_dialog->PostMessageW(AppMessage::ApplyLanguage, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return page.KeyTips().size() == 1 && page.KeyTips()[0].description == L"Mute"; }))
      << (page.KeyTips().empty() ? std::string() : platform::ToUtf8(page.KeyTips()[0].description));

  // kestrelctl in each language, as a script reads it.
  for (const auto& [language, name] : {std::pair<const char*, const char*>{"1033", "Mute"}, {"1055", "Sessiz"}}) {
    const std::string out = m_temp.Path("keys.json");
    const std::string command = std::string("'") + KESTRELCTL + "' --lang " + language + " keys show " +
                                std::to_string(profile) + " --json > '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out);
    const json shown = json::parse(file, nullptr, false);
    ASSERT_TRUE(shown.is_object() && shown.contains("keys") && shown["keys"].size() == 1) << shown.dump();
    EXPECT_EQ(shown["keys"][0]["description"], name) << language;
  }
  LanguageId = 1033;
}
