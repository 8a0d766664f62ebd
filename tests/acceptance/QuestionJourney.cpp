// A user answers the program's yes/no questions with the keyboard: Tab to
// "No" and Enter, Escape, or Enter before choosing a button all keep what
// the question would destroy; Tab to "Yes" and Enter still does it.
#include <nlohmann/json.hpp>

#include "AcceptanceTest.h"
#include "platform/VirtualKeys.h"

using namespace screen_map;

namespace {

// The key page's delete button, over the profile list.
constexpr ClientPoint kDeleteProfile{160, 75};
constexpr ClientPoint kResetKeys{200, 324};

struct Answer {
  const char* what;
  std::vector<int> keys;
  bool yes;
};

// The answers that must keep everything come first; the one that says
// "yes" ends the question's turn.
const Answer kAnswers[] = {
    {"Tab to No, Enter", {VirtualKey::Tab, VirtualKey::Tab, VirtualKey::Return}, false},
    {"Escape", {VirtualKey::Escape}, false},
    {"Enter with no button chosen", {VirtualKey::Return}, false},
    {"Tab to Yes, Enter", {VirtualKey::Tab, VirtualKey::Return}, true},
};

}  // namespace

class QuestionJourney : public AcceptanceTest {
 protected:
  nlohmann::json Ctl(const std::vector<std::string>& arguments) {
    return nlohmann::json::parse(RunCtl(arguments), nullptr, false);
  }
  size_t ProfileCount() {
    const auto profiles = Ctl({"profiles", "list", "--json"});
    return profiles.is_array() ? profiles.size() : 0;
  }
  size_t AssignedKeys() {
    const auto keys = Ctl({"keys", "show", "--json"});
    if (keys.is_object() && keys.contains("keys")) return keys["keys"].size();
    return keys.is_array() ? keys.size() : 0;
  }

  // Waits until the question is on the screen with the keyboard focus; the
  // box's window id, or 0.
  unsigned long WaitForQuestion() {
    std::vector<ShownWindow> boxes;
    if (!WaitUntil([&] { return !(boxes = ShownWindows("MessageBox")).empty(); }, 5000)) return 0;
    const unsigned long box = boxes.front().id;
    // Keys typed before the box has the focus would go to the main window.
    if (!WaitUntil([&] { return FocusedWindow() == box; }, 5000)) return 0;
    return box;
  }
};

TEST_F(QuestionJourney, OnlyAChosenYesDestroys) {
  struct Question {
    const char* what;
    ClientPoint tab;
    ClientPoint button;
    std::function<void()> prepare;
    // What the question would destroy, as the store holds it now.
    std::function<std::string()> state;
  };
  const Question questions[] = {
      {"delete profile", kKeysTab, kDeleteProfile, [] {}, [&] { return std::to_string(ProfileCount()); }},
      {"reset keys", kSettingsTab, kResetKeys,
       [&] {
         int exitCode = -1;
         RunCtl({"keys", "disable", "a"}, &exitCode);
         ASSERT_EQ(exitCode, 0);
         ASSERT_EQ(AssignedKeys(), 1u);
       },
       [&] { return std::to_string(AssignedKeys()); }},
      {"restore defaults", kSettingsTab, kRestoreDefaults,
       [&] {
         int exitCode = -1;
         RunCtl({"profiles", "add", "games"}, &exitCode);
         ASSERT_EQ(exitCode, 0);
       },
       [&] {
         return std::to_string(ProfileCount()) + " profiles, reset " + std::to_string(State().value("reset_count", 0));
       }},
  };
  ASSERT_TRUE(StartProgram());
  for (const Question& q : questions) {
    q.prepare();
    const std::string before = q.state();
    Click(q.tab);
    const Answer* previous = nullptr;
    for (const Answer& a : kAnswers) {
      Click(q.button);
      const unsigned long box = WaitForQuestion();
      ASSERT_NE(box, 0u) << q.what << ": no question for " << a.what;
      // The program has one user-interface thread: with this box up, the
      // previous answer's handler has run to its end.
      if (previous) {
        EXPECT_EQ(q.state(), before) << q.what << ": " << previous->what;
      }
      for (int key : a.keys) Type(key);
      ASSERT_TRUE(WaitUntil([&] { return ShownWindows("MessageBox").empty(); }, 5000)) << q.what << ": " << a.what;
      previous = &a;
    }
    // The last answer was a chosen "yes".
    EXPECT_TRUE(WaitUntil([&] { return q.state() != before; }, 10000)) << q.what << ": yes changed nothing";
  }
}
