// The macro page shows the delays the keyboard plays, under openbox: the
// delay choice reaches the keyboard and the event list, a delay a key
// release cannot carry is stored and shown as the nearest it can (with a tip
// that says why), and a change kestrelctl makes meanwhile is shown at once
// and survives the next edit in the window.
#include <future>

#include "MacroPageFixture.h"
#include "platform/InstanceLock.h"
#include "store/ImportReport.h"
#include "store/MacroPlayback.h"
#include "platform/Paths.h"
#include "toolkit/controls/CRadioButton.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/Manager.h"

// Xlib, which the desktop's helpers include, takes the word None for itself.
constexpr int kNoDelaysType = DelayType::None;
#include "tests/acceptance/DesktopHelpers.h"

namespace {

// Runs kestrelctl while the window goes on handling its messages (it may
// hear of the change before the tool ends); its exit code.
int RunCtlPumping(const std::string& arguments) {
  auto run = std::async(std::launch::async, [arguments] {
    const std::string command = std::string("'") + KESTRELCTL + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  });
  PumpUntil([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000);
  return run.get();
}

std::vector<int> ShownDelays(MacroPage& page) {
  std::vector<int> delays;
  for (const RecordItem* item : page.EventList()->GetRecordItems()) {
    delays.push_back(item->shownDelay >= 0 ? item->shownDelay : item->delay);
  }
  return delays;
}

std::vector<int> StoredDelays(int macroId) {
  std::vector<int> delays;
  for (const MacroEvent& event : StoredEvents(macroId)) delays.push_back(event.delay_time);
  return delays;
}

// The tip for a typed delay stored as another.
std::wstring Tip(int typed, int stored) {
  return FillPlaceholders(GetLanguageString(kLanguageSection, kCarriedDelayText),
                          {std::to_wstring(typed), std::to_wstring(stored)});
}

}  // namespace

class MacroDelaysPageTest : public MacroPageTest {
 protected:
  void SetUp() override {
    MacroPageTest::SetUp();
    m_openbox = std::make_unique<desktop::Openbox>();
    ASSERT_TRUE(m_openbox->Running()) << "openbox did not take the screen";
  }
  void TearDown() override {
    MacroPageTest::TearDown();
    m_lock.reset();
    m_openbox.reset();
  }
  // kestrelctl's word that the store changed reaches this window.
  void Listen() {
    const std::wstring name = Manager::GetDeviceName();
    m_lock = std::make_unique<platform::InstanceLock>(name, platform::UserDataFolder(name));
    ASSERT_TRUE(m_lock->IsFirst());
    ASSERT_TRUE(m_lock->StartListening([this](const platform::InstanceRequest& r) { m_handOver.Deliver(r); }));
  }
  // A new macro: Q pressed and released, then W, with these delays, played
  // by A in the current profile; shown.
  int MacroOnA(MacroPage& page, const std::vector<int>& delays) {
    Click(MacroId::New);
    const int macroId = page.SelectedMacroId();
    std::vector<MacroEvent> events;
    const int keys[] = {'Q', 'Q', 'W', 'W'};
    for (int i = 0; i < 4; ++i) {
      events.push_back(MacroEvent{0, macroId, i % 2 == 0 ? 2 : 3, i, keys[i], delays[static_cast<size_t>(i)],
                                  std::wstring(1, static_cast<wchar_t>(keys[i]))});
    }
    EXPECT_TRUE(SettingsStore::Instance().DbAddMacroEvents(events));
    KeyAssignment a;
    a.profile = m_dialog->GetCurrentProfile();
    a.key_code = 0x04;
    a.macro_type = 3;
    a.macro_value = macroId;
    a.macro_desc = L"Macro";
    EXPECT_GT(SettingsStore::Instance().DbSaveKeyAssignment(a), 0);
    page.ShowMacro(macroId);
    PumpUntilIdle();
    return macroId;
  }
  // The delays of the one macro the keyboard holds, as it decoded them.
  std::vector<int> SentDelays() const {
    const json state = KeyboardState();
    std::vector<int> delays;
    if (!state.contains("macros") || state["macros"].size() != 1) return delays;
    for (const json& event : state["macros"][0]["events"]) delays.push_back(event["delay"].get<int>());
    return delays;
  }
  bool Checked(unsigned radio) {
    auto* button = dynamic_cast<CRadioButton*>(FindControl(radio));
    return button && button->GetCheck();
  }
  MAirBladder* Balloon() { return m_dialog->GetPaintManager().GetAirBladder(); }
  void Screenshot(const std::string& name) {
    const char* folder = std::getenv("KESTREL_SCREENSHOT_DIR");
    if (!folder) return;
    PumpUntilIdle();
    const std::string file = std::string(folder) + "/" + name + "-" + std::to_string(LanguageId.load()) + ".png";
    EXPECT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
  }

  std::unique_ptr<desktop::Openbox> m_openbox;
  std::unique_ptr<platform::InstanceLock> m_lock;
};

// "No delays" plays without delays and the list says so; the recorded
// delays stay stored and come back with "Recorded delays".
TEST_F(MacroDelaysPageTest, TheListShowsTheDelaysTheKeyboardPlaysForEachChoice) {
  MacroPage& page = OpenPage();
  const std::vector<int> recorded = {35, 300, 5, 40};
  const int macroId = MacroOnA(page, recorded);
  EXPECT_EQ(ShownDelays(page), recorded);
  const struct {
    const char* name;
    unsigned radio;
    std::vector<int> played;
  } choices[] = {{"no delays", MacroId::DelayNone, {0, 0, 0, 0}},
                 // The fixed delay after every event but the last.
                 {"fixed delay 10", MacroId::DelayFixed, {10, 10, 10, 0}},
                 {"recorded delays", MacroId::DelayRecorded, recorded},
                 {"no delays again", MacroId::DelayNone, {0, 0, 0, 0}}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 10000));
    m_control.ClearState();
    Click(c.radio);
    EXPECT_TRUE(PumpUntil([&] { return ShownDelays(page) == c.played; }));
    EXPECT_TRUE(PumpUntil([&] { return SentDelays() == c.played; }, 10000)) << KeyboardState().dump();
    EXPECT_EQ(StoredDelays(macroId), recorded);
  }
  // What is shown is not what an edit changes: the delays are not edited
  // in place while they are not the recorded ones.
  const CRect cell = page.EventList()->GetDelayEditRect(1);
  ClickAt(CPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  PumpUntilIdle();
  EXPECT_FALSE(page.EventList()->GetEditor() && page.EventList()->GetEditor()->IsOpen());
  for (const int language : {1033, 1055}) {
    LanguageId = language;
    m_dialog->PostMessageW(AppMessage::ApplyLanguage, 0, 0);
    Screenshot("macro-page-no-delays");
  }
  LanguageId = 1033;
}

// A release cannot wait 200 ms on the command family's report: typed in
// place or as the fixed delay, 256 ms is stored, shown, sent, and a tip says
// why.
TEST_F(MacroDelaysPageTest, ADelayAReleaseCannotCarryBecomesTheNearestWithATip) {
  MacroPage& page = OpenPage();
  const int macroId = MacroOnA(page, {35, 40, 5, 40});
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 10000));
  m_control.ClearState();
  const CRect cell = page.EventList()->GetDelayEditRect(1);
  ClickAt(CPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return page.EventList()->GetEditor() && page.EventList()->GetEditor()->IsOpen(); }));
  for (const int key : {VirtualKey::Back, VirtualKey::Back, static_cast<int>('2'), static_cast<int>('0'),
                        static_cast<int>('0'), VirtualKey::Return}) {
    Type(key);
  }
  ASSERT_TRUE(PumpUntil([&] { return StoredDelays(macroId) == std::vector<int>{35, 256, 5, 40}; }))
      << ::testing::PrintToString(StoredDelays(macroId));
  EXPECT_EQ(ShownDelays(page), (std::vector<int>{35, 256, 5, 40}));
  EXPECT_EQ(page.DelayTip(), Tip(200, 256));
  EXPECT_TRUE(PumpUntil([&] { return Balloon() && Balloon()->IsShown(); }));
  EXPECT_EQ(Balloon()->GetText(), page.DelayTip());
  EXPECT_TRUE(PumpUntil([&] { return SentDelays() == std::vector<int>{35, 256, 5, 40}; }, 10000))
      << KeyboardState().dump();
  // The next press puts the tip away.
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 10000));
  Click(MacroId::DelayFixed);
  EXPECT_TRUE(PumpUntil([&] { return !Balloon()->IsShown(); }));
  EXPECT_TRUE(page.DelayTip().empty());

  Click(MacroId::FixedDelay);
  SelectAllTyped();
  TypeText("150");
  Type(VirtualKey::Return);
  Macro macro;
  ASSERT_TRUE(PumpUntil([&] {
    return SettingsStore::Instance().DbGetMacro(macroId, macro) && macro.delay_time == 127;
  })) << macro.delay_time;
  EXPECT_EQ(ui::GetText(FindControl(MacroId::FixedDelay)), L"127");
  EXPECT_EQ(page.DelayTip(), Tip(150, 127));
  EXPECT_EQ(ShownDelays(page), (std::vector<int>{127, 127, 127, 0}));
  for (const int language : {1033, 1055}) {
    LanguageId = language;
    m_dialog->PostMessageW(AppMessage::ApplyLanguage, 0, 0);
    PumpUntilIdle();
    page.ShowMacro(macroId);
    const CRect field = FindControl(MacroId::FixedDelay)->GetRect();
    // The tip as the user meets it, in the language in force.
    ClickAt(CPoint((field.left + field.right) / 2, (field.top + field.bottom) / 2));
    SelectAllTyped();
    TypeText("200");
    Type(VirtualKey::Return);
    EXPECT_TRUE(PumpUntil([&] { return page.DelayTip() == Tip(200, 256); }));
    EXPECT_TRUE(PumpUntil([&] { return Balloon()->IsShown(); }));
    Screenshot("macro-page-delay-tip");
  }
  LanguageId = 1033;
}

// kestrelctl changes the macro the page shows: the page shows the store's
// choice at once, and changing the count in the window keeps it.
TEST_F(MacroDelaysPageTest, AChangeFromKestrelctlIsShownAndTheNextEditKeepsIt) {
  MacroPage& page = OpenPage();
  Listen();
  // A macro imported by kestrelctl shows its own delay choice at once.
  const std::string file = m_temp.Path("fixed.xml");
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><macro><macroinfo name=\"f\" times=\"1\" type=\"3\" "
         "delaytime=\"50\"/><macroitems><item desc=\"Q\" type=\"2\" value=\"81\" delay_time=\"20\"/>"
         "<item desc=\"Q\" type=\"3\" value=\"81\" delay_time=\"20\"/></macroitems></macro>";
  ASSERT_EQ(RunCtlPumping("macros import '" + file + "'"), 0);
  ASSERT_TRUE(PumpUntil([&] { return page.SelectedMacroId() > 0 && page.EventList()->GetItemCount() == 2; }));
  const int macroId = page.SelectedMacroId();
  EXPECT_TRUE(Checked(MacroId::DelayFixed));
  EXPECT_FALSE(Checked(MacroId::DelayRecorded));
  EXPECT_EQ(ui::GetText(FindControl(MacroId::FixedDelay)), L"50");
  EXPECT_EQ(ShownDelays(page), (std::vector<int>{50, 0}));

  ASSERT_EQ(RunCtlPumping("macros set-playback " + std::to_string(macroId) + " --delay none --times 2"), 0);
  EXPECT_TRUE(PumpUntil([&] { return Checked(MacroId::DelayNone); }));
  EXPECT_FALSE(Checked(MacroId::DelayFixed));
  EXPECT_EQ(ui::GetText(FindControl(MacroId::PlayTimes)), L"2");
  EXPECT_EQ(page.SelectedMacroId(), macroId);

  // The count changed in the window: the delay choice stays "none".
  Click(MacroId::PlayTimes);
  SelectAllTyped();
  TypeText("3");
  Type(VirtualKey::Return);
  Macro macro;
  ASSERT_TRUE(PumpUntil([&] { return SettingsStore::Instance().DbGetMacro(macroId, macro) && macro.play_times == 3; }));
  EXPECT_EQ(macro.delay_type, kNoDelaysType);
}
