#pragma once
// The macro page on the main window, as its tests drive it: real clicks and
// keys at its controls, what the store holds and what the keyboard decoded.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "ImportFiles.h"
#include "MainWindowFixture.h"
#include "TypedKeys.h"
#include "app/AppMessages.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/TextIds.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/MacroPage.h"
#include "macros/MacroRecorder.h"
#include "model/VirtualKeys.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "store/ExchangeFile.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/CRecordList.h"
#include "toolkit/controls/DListBox.h"
#include "toolkit/controls/MEdit.h"
#include "model/NameRules.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/MControl.h"

namespace macro_page_test {

using nlohmann::json;

constexpr int kMacroTab = 2;
constexpr unsigned kPress = 1;

inline std::vector<std::wstring> ListTexts(MacroPage& page) {
  std::vector<std::wstring> texts;
  DListBox* list = page.MacroList();
  for (int i = 0; list && i < list->GetItemCount(); ++i) texts.push_back(std::wstring(list->GetItemText(i)));
  return texts;
}

inline std::vector<MacroEvent> StoredEvents(int macroId) {
  std::vector<MacroEvent> events;
  SettingsStore::Instance().DbListMacroEvents(macroId, events);
  return events;
}

// Steps that type lower-case letters, digits, '.' and '/'.
inline void TypeSteps(StepList& steps, const std::string& text) {
  for (const char c : text) {
    const int vk = VirtualKeyOfChar(c);
    ASSERT_NE(vk, 0) << c;
    steps.Key(vk);
  }
}

}  // namespace macro_page_test

using namespace macro_page_test;

class MacroPageTest : public MainWindowTest {
 protected:
  MacroPage& OpenPage() {
    KeyboardDlg& dialog = Start();
    dialog.SelectTabIndex(kMacroTab);
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kMacroTab; }));
    PumpUntilIdle();
    return dialog.Macros();
  }

  MControl* FindControl(unsigned id) { return FindIn(m_dialog->GetPaintManager().GetControls(), id); }
  static MControl* FindIn(const ControlList& controls, unsigned id) {
    for (MControl* control : controls) {
      if (control->GetControlID() == id) return control;
      if (MControl* found = FindIn(control->GetControls(), id)) return found;
      if (MControl* found = FindIn(control->GetAreaControls(), id)) return found;
    }
    return nullptr;
  }

  // A user's click in the middle of the control.
  void Click(unsigned id, int button = 1) {
    MControl* control = FindControl(id);
    ASSERT_NE(control, nullptr) << id;
    const CRect r = control->GetRect();
    ASSERT_FALSE(r.IsRectEmpty()) << id;
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), button);
  }
  void Type(int virtualKey) { EXPECT_TRUE(TypeKey(virtualKey)) << "key " << virtualKey << " never reached the window"; }
  // While recording the keyboard is grabbed by the recorder's own
  // connection: the keys show in the event list, not as window input.
  void TypeRecorded(int virtualKey) { EXPECT_TRUE(TypeGrabbedKey(virtualKey)) << "key " << virtualKey; }
  bool Enabled(unsigned id) {
    MControl* control = FindControl(id);
    return control && control->IsEnabled();
  }
  bool Shown(unsigned id) {
    MControl* control = FindControl(id);
    return control && control->IsVisible();
  }

  void TypeText(const std::string& text) {
    for (const char c : text) {
      const int vk = VirtualKeyOfChar(c);
      ASSERT_NE(vk, 0) << c;
      Type(vk);
    }
  }
  void SelectAllTyped() {
    EXPECT_TRUE(PressKey(VirtualKey::Control, true));
    Type('A');
    EXPECT_TRUE(PressKey(VirtualKey::Control, false));
  }

  // Runs `steps` once a window titled `title` has appeared and has the
  // keyboard (also while a modal loop runs); the returned flag tells whether
  // it appeared.  The watch ends, unanswered and without a failure, once
  // `*over` is set.
  std::shared_ptr<bool> WhenShown(const std::wstring& title, const std::function<void(StepList&)>& steps,
                                  std::shared_ptr<bool> over = nullptr) {
    auto seen = std::make_shared<bool>(false);
    StepList& list = Steps().WhenWindowTakesKeys(title, [seen](platform::WindowHandle) { *seen = true; });
    if (over) list.Unless([over] { return *over; });
    steps(list);
    return seen;
  }

  // Answers a yes/no box that appears while `action` runs with a click on
  // its yes or no button; returns whether one appeared.
  // `settled`, when given, says that the action is over without a box (a
  // deletion nobody needs to confirm), so no box is waited for after it.
  bool ClickAnswer(bool yes, const std::function<void()>& action, const std::function<bool()>& settled = {}) {
    auto answered = std::make_shared<bool>(false);
    auto over = std::make_shared<bool>(false);
    // Answered with the pointer, so the box need not have the keyboard.
    Steps()
        .WhenWindowShown(L"MessageBox")
        .Unless([over] { return *over; })
        .ClickIn(L"MessageBox",
                 [yes](const platform::Rect& r) {
                   // The buttons stand left and right of the middle, 25 px above the bottom.
                   return platform::Point{(r.left + r.right) / 2 + (yes ? -70 : 70), r.bottom - 25};
                 })
        .Then([answered] { *answered = true; });
    action();
    PumpUntil([&] {
      return (*answered && platform::FindWindowsByTitle(L"MessageBox").empty()) || (settled && settled());
    });
    *over = true;
    return *answered;
  }
  // A new macro pressing and releasing Q, played by `key` in `profiles`.
  int MacroOnKey(MacroPage& page, int key, const std::vector<int>& profiles) {
    Click(MacroId::New);
    const int macroId = page.SelectedMacroId();
    SettingsStore& store = SettingsStore::Instance();
    std::vector<MacroEvent> events{MacroEvent{0, macroId, 2, 0, 'Q', 5, L"Q"}, MacroEvent{0, macroId, 3, 1, 'Q', 5, L"Q"}};
    EXPECT_TRUE(store.DbAddMacroEvents(events));
    for (int profile : profiles) {
      KeyAssignment a;
      a.profile = profile;
      a.key_code = key;
      a.macro_type = 3;
      a.macro_value = macroId;
      a.macro_desc = L"Macro";
      EXPECT_GT(store.DbSaveKeyAssignment(a), 0);
    }
    page.ShowMacro(macroId);
    return macroId;
  }
  json KeyboardState() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }
  bool Idle() const { return m_dialog->IsTaskQueueEmpty() && m_dialog->CurrentWaitDialog() == nullptr; }

  // Closes a message box that appears while `action` runs; returns whether
  // one appeared (and went).
  bool AnswerMessageBox(const std::function<void()>& action) {
    auto shown = WhenShown(L"MessageBox", [](StepList& steps) {
      steps.Then([] {
        for (const platform::WindowHandle box : platform::FindWindowsByTitle(L"MessageBox")) {
          platform::PostMessage(box, platform::WM_CLOSE, 1, 0);
        }
      });
    });
    action();
    return PumpUntil([&] { return *shown && platform::FindWindowsByTitle(L"MessageBox").empty(); });
  }
  // The dialog titled `title` has been answered and has gone.
  static bool Gone(const std::wstring& title) {
    return PumpUntil([&] { return platform::FindWindowsByTitle(title).empty(); }) && PumpUntilIdle();
  }
};
