// A user renames profiles and macros in their lists: a long name survives
// the editor untouched, typing stops at the limit with a hint, a name
// another one has is refused, and the window, the tray's tip and kestrelctl
// agree on it.
#include <nlohmann/json.hpp>

#include "AcceptanceTest.h"
#include "model/NameRules.h"
#include "platform/VirtualKeys.h"

// Last: it brings Xlib, whose None would break the names above.
#include "DesktopHelpers.h"

using namespace screen_map;

namespace {

constexpr ClientPoint kRenameProfile{195, 75};
const std::string kLongName = "A very long profile name indeed";

// The two lists whose rows are renamed in place, each with its page, its
// rename button and its second row.
struct RenamedList {
  const char* what;
  const char* ctlWord;  // kestrelctl's word for the list
  ClientPoint tab, rename, secondRow;
};
const RenamedList kRenamedLists[] = {
    {"profiles", "profiles", kKeysTab, kRenameProfile, ProfileRow(1)},
    {"macros", "macros", kMacrosTab, {645, 169}, MacroRow(1)},
};

}  // namespace

class NameJourney : public AcceptanceTest {
 protected:
  std::string StoredName(size_t row) {
    const auto profiles = nlohmann::json::parse(RunCtl({"profiles", "list", "--json"}), nullptr, false);
    if (!profiles.is_array() || profiles.size() <= row) return "<no profile " + std::to_string(row) + ">";
    return profiles[row].value("stored_name", "");
  }
  // Opens the rename editor on the selected row of a list through its
  // rename button and waits until it has the keyboard focus; false when it
  // did not open.  Once it is open, the rename before it has been handled
  // to its end (one UI thread).  The window takes no clicks while its
  // worker sends the switch a click on a row started: like a user, the
  // journey clicks again when no editor came.
  bool OpenRename(ClientPoint button = kRenameProfile) {
    std::vector<ShownWindow> editors;
    const bool shown = WaitUntil(
        [&] {
          Click(button);
          return WaitUntil([&] { return !(editors = ShownWindows("InPlaceEdit")).empty(); }, 1500);
        },
        kWaitMs);
    if (!shown) return false;
    const unsigned long editor = editors.front().id;
    return WaitUntil([&] { return FocusedWindow() == editor; }, 5000);
  }
  bool EditorClosed() {
    return WaitUntil([] { return ShownWindows("InPlaceEdit").empty(); }, 5000);
  }
};

TEST_F(NameJourney, TheEditorKeepsLongNamesAndStopsAtTheLimit) {
  // A name longer than the old ten characters, given by kestrelctl first
  // to the second profile (the first row's look tells that the window is up).
  int exitCode = -1;
  RunCtl({"profiles", "rename", "2", kLongName}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_TRUE(StartProgram());
  Click(ProfileRow(1));

  // Enter without a change, then Escape after a change: the name stays.
  ASSERT_TRUE(OpenRename());
  Type(VirtualKey::Return);
  ASSERT_TRUE(EditorClosed());
  ASSERT_TRUE(OpenRename());
  EXPECT_EQ(StoredName(1), kLongName) << "Enter cut a name it did not change";
  Type(VirtualKey::Back);
  Type(VirtualKey::Escape);
  ASSERT_TRUE(EditorClosed());

  // Typing fills the name to the limit; the next key is refused with a
  // hint, and Enter stores the name as long as the limit allows.
  ASSERT_TRUE(OpenRename());
  EXPECT_EQ(StoredName(1), kLongName) << "Escape changed the name";
  const size_t room = static_cast<size_t>(kMaxNameLength) - kLongName.size();
  ASSERT_GE(room, 1u);
  EXPECT_TRUE(ShownWindows("AirBladder Window").empty());
  // The name opens selected: End keeps it and puts the caret after it.
  Type(VirtualKey::End);
  TypeText(std::string(room, 'x'));
  TypeText("yz");
  EXPECT_TRUE(WaitUntil([] { return !ShownWindows("AirBladder Window").empty(); }, 5000)) << "no hint at the limit";
  Type(VirtualKey::Return);
  ASSERT_TRUE(EditorClosed());
  EXPECT_TRUE(WaitUntil([] { return ShownWindows("AirBladder Window").empty(); }, 5000)) << "the hint stayed";
  const std::string full = kLongName + std::string(room, 'x');
  EXPECT_TRUE(WaitUntil([&] { return StoredName(1) == full; }, 5000)) << StoredName(1);
  // kestrelctl holds names to the same limit.
  RunCtl({"profiles", "rename", "3", full + "y"}, &exitCode);
  EXPECT_EQ(exitCode, 4) << "kestrelctl stored a name the window refuses";
}

TEST_F(NameJourney, ANameAnotherOneHasIsRefusedInEitherList) {
  int exitCode = -1;
  RunCtl({"profiles", "rename", "1", "games"}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  for (const char* macro : {"games", "burst"}) {
    RunCtl({"macros", "add", macro}, &exitCode);
    ASSERT_EQ(exitCode, 0);
  }
  ASSERT_TRUE(StartProgram());
  for (const RenamedList& list : kRenamedLists) {
    const auto names = [&] {
      return nlohmann::json::parse(RunCtl({list.ctlWord, "list", "--json"}), nullptr, false);
    };
    const std::string second = names()[1].value("name", "");
    Click(list.tab);
    Click(list.secondRow);
    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    for (size_t i = 0; i < second.size(); ++i) Type(VirtualKey::Back);
    TypeText("games");
    Type(VirtualKey::Return);
    // The refusal says why; its button closes it.
    std::vector<ShownWindow> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = ShownWindows("MessageBox")).empty(); }, 5000))
        << list.what << ": no refusal";
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == boxes.front().id; }, 5000));
    Type(VirtualKey::Return);
    ASSERT_TRUE(WaitUntil([] { return ShownWindows("MessageBox").empty(); }, 5000));
    EXPECT_EQ(names()[1].value("name", ""), second) << list.what;
    // The command line refuses the same name the same way.
    RunCtl({list.ctlWord, "rename", std::to_string(names()[1].value("id", 0)), "games"}, &exitCode);
    EXPECT_EQ(exitCode, 4) << list.what;
  }
}

// A user who renames types the new name: it replaces the old one in
// either list instead of being added to it; Escape after typing and Enter
// without a change keep the name.
TEST_F(NameJourney, TheTypedNameReplacesTheOldOne) {
  int exitCode = -1;
  for (const char* macro : {"tap", "burst"}) {
    RunCtl({"macros", "add", macro}, &exitCode);
    ASSERT_EQ(exitCode, 0);
  }
  ASSERT_TRUE(StartProgram());
  for (const RenamedList& list : kRenamedLists) {
    const auto secondName = [&] {
      const auto listed = nlohmann::json::parse(RunCtl({list.ctlWord, "list", "--json"}), nullptr, false);
      return listed.is_array() && listed.size() > 1 ? listed[1].value("name", "") : std::string("<none>");
    };
    Click(list.tab);
    Click(list.secondRow);
    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    TypeText("desk");
    Type(VirtualKey::Return);
    ASSERT_TRUE(EditorClosed()) << list.what;
    EXPECT_TRUE(WaitUntil([&] { return secondName() == "desk"; }, 5000)) << list.what << ": " << secondName();

    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    TypeText("x");
    Type(VirtualKey::Escape);
    ASSERT_TRUE(EditorClosed()) << list.what;
    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    Type(VirtualKey::Return);
    ASSERT_TRUE(EditorClosed()) << list.what;
    // Both ends were handled before the next editor opens (one UI thread).
    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    EXPECT_EQ(secondName(), "desk") << list.what;
    Type(VirtualKey::Escape);
    ASSERT_TRUE(EditorClosed()) << list.what;
  }
}

// A name of spaces only is refused as empty in either list and on the
// command line; spaces around a name are not kept.
TEST_F(NameJourney, SpacesOnlyAreRefusedAndSpacesAroundANameAreDropped) {
  int exitCode = -1;
  for (const char* macro : {"tap", "burst"}) {
    RunCtl({"macros", "add", macro}, &exitCode);
    ASSERT_EQ(exitCode, 0);
  }
  RunCtl({"profiles", "add", "   "}, &exitCode);
  EXPECT_EQ(exitCode, 4) << "kestrelctl took a name of spaces";
  ASSERT_TRUE(StartProgram());
  for (const RenamedList& list : kRenamedLists) {
    const auto secondName = [&] {
      const auto listed = nlohmann::json::parse(RunCtl({list.ctlWord, "list", "--json"}), nullptr, false);
      return listed.is_array() && listed.size() > 1 ? listed[1].value("name", "") : std::string("<none>");
    };
    const std::string before = secondName();
    Click(list.tab);
    Click(list.secondRow);
    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    TypeText("   ");
    Type(VirtualKey::Return);
    std::vector<ShownWindow> boxes;
    ASSERT_TRUE(WaitUntil([&] { return !(boxes = ShownWindows("MessageBox")).empty(); }, 5000))
        << list.what << ": no refusal";
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == boxes.front().id; }, 5000));
    Type(VirtualKey::Return);
    ASSERT_TRUE(WaitUntil([] { return ShownWindows("MessageBox").empty(); }, 5000));
    EXPECT_EQ(secondName(), before) << list.what;

    ASSERT_TRUE(OpenRename(list.rename)) << list.what;
    TypeText(" desk ");
    Type(VirtualKey::Return);
    ASSERT_TRUE(EditorClosed()) << list.what;
    EXPECT_TRUE(WaitUntil([&] { return secondName() == "desk"; }, 5000)) << list.what << ": " << secondName();
  }
}

TEST_F(NameJourney, AFileImportedTwiceGetsASecondName) {
  struct List {
    const char* what;
    const char* ctlWord;  // kestrelctl's word for the list
    ClientPoint tab, import;
    const char* question;
    std::vector<std::string> exportFile;  // kestrelctl's export into the home folder
  };
  const List lists[] = {
      {"profiles", "profiles", kKeysTab, kImportProfile, "Import",
       {"profile", "export", "1", Path("home/game.xml")}},
      {"macros", "macros", kMacrosTab, kImportMacro, "Import macro", {"macros", "export", "1", Path("home/game.xml")}},
  };
  int exitCode = -1;
  RunCtl({"macros", "add", "tap"}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_TRUE(StartProgram());
  for (const List& list : lists) {
    RunCtl(list.exportFile, &exitCode);
    ASSERT_EQ(exitCode, 0) << list.what;
    const auto names = [&] {
      std::vector<std::string> out;
      const auto listed = nlohmann::json::parse(RunCtl({list.ctlWord, "list", "--json"}), nullptr, false);
      for (const auto& item : listed) out.push_back(item.value("name", ""));
      return out;
    };
    const size_t before = names().size();
    Click(list.tab);
    for (int i = 0; i < 2; ++i) {
      Click(list.import);
      ASSERT_TRUE(AnswerFileQuestion(list.question, "", "game.xml")) << list.what;
      ASSERT_TRUE(AnswerMessageBox()) << list.what << ": the import said nothing";
      ASSERT_TRUE(WaitUntil([&] { return names().size() == before + i + 1; }, 5000)) << list.what;
    }
    const auto after = names();
    EXPECT_EQ(after[before], "game") << list.what;
    EXPECT_EQ(after[before + 1], "game - 2") << list.what;
  }
}

TEST_F(NameJourney, TheTrayTipShowsTheNewNameOfTheCurrentProfile) {
  desktop::Trayer tray;
  ASSERT_TRUE(tray.Running()) << "trayer did not take the tray";
  ASSERT_TRUE(StartProgram());
  const unsigned long icon = WaitForTrayIcon();
  ASSERT_NE(icon, 0u) << "no icon in the tray";
  const auto tipEndsWith = [&](const std::string& tail, std::string& tip) {
    tip = desktop::WindowName(icon);
    return tip.size() >= tail.size() && tip.compare(tip.size() - tail.size(), tail.size(), tail) == 0;
  };
  std::string tip;
  ASSERT_TRUE(WaitUntil([&] { return tipEndsWith(", Profile 1", tip); }, kWaitMs)) << tip;

  // The first profile is the current one; the user renames it in the list.
  ASSERT_TRUE(OpenRename());
  Type(VirtualKey::End);
  TypeText(" games");
  Type(VirtualKey::Return);
  ASSERT_TRUE(EditorClosed());
  ASSERT_TRUE(WaitUntil([&] { return StoredName(0) == "Profile 1 games"; }, kWaitMs)) << StoredName(0);
  EXPECT_TRUE(WaitUntil([&] { return tipEndsWith(", Profile 1 games", tip); }, kWaitMs))
      << "the tip still names the old profile: " << tip;
}
