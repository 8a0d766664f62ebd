// The toolkit's file dialog on a real X window: pointer and keys through
// XTest as a user gives them, the result it ends with, and what it shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "FocusMark.h"
#include "MessagePump.h"
#include "app/FileChooser.h"
#include "app/Language.h"
#include "tests/common/TempFolder.h"
#include "platform/LoopProgress.h"
#include "platform/SyntheticInput.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/CFileDialog.h"

namespace {

CPoint Centre(CRect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class FileDialogTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_FALSE(temp.Root().empty());
    for (const char* folder : {"Backups", "Games"}) temp.MakeFolder(folder);
    temp.Write("Games/Racing.xml", "<profile/>");
    temp.Write("Gaming.xml", "<profile/>");
    temp.Write("Office.xml", "<profile/>");
    temp.Write("readme.txt", "<profile/>");
  }
  void TearDown() override {
    if (dialog) dialog->DestroyWindow();
    EXPECT_TRUE(PumpUntilSettled());
  }

  void Open(CFileBrowser::Mode mode, const std::wstring& name = L"", int language = 1033) {
    FileDialogRequest request;
    request.mode = mode;
    request.pattern = L"*.xml";
    request.folder = temp.Root().wstring();
    request.name = name;
    FileQuestion question;
    question.save = mode == CFileBrowser::Mode::Save;
    question.title = question.save ? L"Export profile" : L"Import profile";
    request.texts = OwnDialogTexts(question, [&](int id) {
      return ReadLanguageString(LanguageFolder(), language, kLanguageSection, id);
    });
    dialog = std::make_unique<CFileDialog>(std::move(request));
    ASSERT_TRUE(dialog->Open(nullptr));
    dialog->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetPaintManager().GetPaintImage().IsValid(); }));
    // The picture is painted before the window is mapped: keys typed before
    // it is on the screen would go elsewhere.  Run modally, the dialog takes
    // the keyboard as it maps; shown this way it is given it, so typed keys
    // do not depend on where another test left the pointer.
    ASSERT_TRUE(PumpUntil([&] { return platform::IsOnScreen(dialog->GetSafeHwnd()); }));
    dialog->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return platform::HasKeyboardFocus(dialog->GetSafeHwnd()); }));
    browser = dialog->Browser();
    ASSERT_NE(browser, nullptr);
  }
  void Key(int vk) {
    // After the round trip the key's events are queued; the loop then runs
    // until nothing is left to do, so the key has been handled.
    platform::SynthesizeKey(vk, true);
    platform::SynthesizeKey(vk, false);
    platform::SyncWithServer();
    PumpUntilIdle();
  }
  void Type(const std::string& text) {
    for (char c : text) {
      const int vk = c == '.' ? VirtualKey::OemPeriod : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
      Key(vk);
    }
  }
  void Click(CRect r, bool twice = false) {
    const CPoint p = dialog->ClientToScreen(Centre(r));
    ASSERT_TRUE(MovePointer(p.x, p.y));
    ASSERT_TRUE(PressButton(1, true));
    ASSERT_TRUE(PressButton(1, false));
    if (twice) {
      // The second click at once, inside the double-click time (the
      // spacing PressButton keeps is there to avoid exactly this).
      ASSERT_TRUE(SendAndWait([] { return platform::SynthesizeButton(1, true); }));
      ASSERT_TRUE(SendAndWait([] { return platform::SynthesizeButton(1, false); }));
    }
    PumpUntilIdle();
  }
  std::wstring Selected() const {
    const FileListing& listing = browser->Listing();
    return listing.Selected() < 0 ? L"" : listing.Entries()[listing.Selected()].name;
  }
  void Shoot(int language);
  std::wstring AcceptText() const { return browser->Texts().accept; }
  ARGB Shown(CPoint p) { return dialog->GetPaintManager().GetPaintImage().GetColor(p.x, p.y); }

  TempFolder temp;
  std::unique_ptr<CFileDialog> dialog;
  CFileBrowser* browser = nullptr;
};

TEST_F(FileDialogTest, OpensInTheGivenFolderAndTypedNameSavesThere) {
  Open(CFileBrowser::Mode::Save);
  EXPECT_EQ(browser->Listing().Folder(), temp.Root().wstring());
  ASSERT_EQ(browser->Listing().Entries().size(), 4u) << "two folders and the two .xml files";
  Type("new.xml");
  EXPECT_EQ(browser->Listing().Name(), L"new.xml");
  Key(VirtualKey::Back);
  Type("l");
  Key(VirtualKey::Return);
  ASSERT_TRUE(PumpUntil([&] { return dialog->Result() != 0; }));
  EXPECT_EQ(dialog->Result(), 1);
  EXPECT_EQ(dialog->Chosen(), (temp.Root() / "new.xml").wstring());
}

TEST_F(FileDialogTest, SavingOverAnExistingFileAsksFirst) {
  Open(CFileBrowser::Mode::Save, L"Gaming.xml");
  Key(VirtualKey::Return);
  ASSERT_TRUE(browser->IsAsking());
  EXPECT_EQ(dialog->Result(), 0);
  // The question stands where the name field was, in the warning colour.
  bool warned = false;
  const CRect field = browser->NameFieldRect();
  for (int x = browser->GetRect().left; x < field.right && !warned; ++x) {
    for (int y = field.top; y < field.bottom && !warned; ++y) warned = Shown(CPoint(x, y)) == 0xFFFF8A1F;
  }
  EXPECT_TRUE(warned);
  // Escape answers "no": back to the name, nothing chosen, still open.
  Key(VirtualKey::Escape);
  EXPECT_FALSE(browser->IsAsking());
  EXPECT_EQ(dialog->Result(), 0);
  // Asked again, "yes" by the pointer takes the file.
  Click(browser->AcceptButtonRect());
  ASSERT_TRUE(browser->IsAsking());
  Click(browser->AcceptButtonRect());
  ASSERT_TRUE(PumpUntil([&] { return dialog->Result() != 0; }));
  EXPECT_EQ(dialog->Result(), 1);
  EXPECT_EQ(dialog->Chosen(), (temp.Root() / "Gaming.xml").wstring());
}

TEST_F(FileDialogTest, KeyboardWalksIntoAFolderBackOutAndOpensAFile) {
  Open(CFileBrowser::Mode::Open);
  Key(VirtualKey::Down);
  Key(VirtualKey::Down);
  EXPECT_EQ(Selected(), L"Games");
  Key(VirtualKey::Return);
  EXPECT_EQ(browser->Listing().Folder(), (temp.Root() / "Games").wstring());
  Key(VirtualKey::Back);
  EXPECT_EQ(browser->Listing().Folder(), temp.Root().wstring());
  EXPECT_EQ(Selected(), L"Games") << "the folder we came from";
  Key(VirtualKey::End);
  EXPECT_EQ(Selected(), L"Office.xml");
  EXPECT_EQ(browser->Listing().Name(), L"Office.xml");
  Key(VirtualKey::Up);
  EXPECT_EQ(Selected(), L"Gaming.xml");
  Key(VirtualKey::Return);
  ASSERT_TRUE(PumpUntil([&] { return dialog->Result() != 0; }));
  EXPECT_EQ(dialog->Chosen(), (temp.Root() / "Gaming.xml").wstring());
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileAndThePointerNavigates) {
  Open(CFileBrowser::Mode::Open, L"missing.xml");
  Key(VirtualKey::Return);
  EXPECT_EQ(dialog->Result(), 0) << "a file that is not there is not opened";
  Click(browser->RowRect(1), true);  // double click on "Games"
  EXPECT_EQ(browser->Listing().Folder(), (temp.Root() / "Games").wstring());
  Click(browser->UpButtonRect());
  EXPECT_EQ(browser->Listing().Folder(), temp.Root().wstring());
  Click(browser->RowRect(3));
  EXPECT_EQ(browser->Listing().Name(), L"Office.xml");
  Click(browser->AcceptButtonRect());
  ASSERT_TRUE(PumpUntil([&] { return dialog->Result() != 0; }));
  EXPECT_EQ(dialog->Chosen(), (temp.Root() / "Office.xml").wstring());
}

TEST_F(FileDialogTest, EscapeCancelAndCloseEndWithoutAPath) {
  for (int way = 0; way < 3; ++way) {
    Open(CFileBrowser::Mode::Save, L"Gaming.xml");
    if (way == 0) Key(VirtualKey::Escape);
    if (way == 1) Click(browser->CancelButtonRect());
    if (way == 2) Click(browser->CloseButtonRect());
    ASSERT_TRUE(PumpUntil([&] { return dialog->Result() != 0; })) << way;
    EXPECT_EQ(dialog->Result(), 2) << way;
    EXPECT_TRUE(dialog->Chosen().empty()) << way;
    dialog->DestroyWindow();
    EXPECT_TRUE(PumpUntilSettled());
  }
}

// Tab and Shift+Tab walk every part in reading order, each marked where
// the dialog is seen; Enter presses the marked button, not the dialog's
// accept.
TEST_F(FileDialogTest, TabMarksEveryPartInOrderAndEnterPressesTheMarkedButton) {
  Open(CFileBrowser::Mode::Save, L"Gaming.xml");
  const auto marked = [&](CRect part) {
    return PumpUntil([&] {
      return focus_mark::AroundBox([&](int x, int y) { return Shown(CPoint(x, y)); }, part.left, part.top,
                                   part.right, part.bottom);
    });
  };
  struct Stop {
    const char* name;
    CRect rect;
  };
  const Stop order[] = {{"close", browser->CloseButtonRect()},   {"up", browser->UpButtonRect()},
                        {"list", browser->ListRect()},           {"name", browser->NameFieldRect()},
                        {"accept", browser->AcceptButtonRect()}, {"cancel", browser->CancelButtonRect()}};
  for (const Stop& stop : order) {
    Key(VirtualKey::Tab);
    EXPECT_TRUE(marked(stop.rect)) << stop.name;
  }
  // Round again to the close cross, and back with Shift+Tab.
  Key(VirtualKey::Tab);
  EXPECT_TRUE(marked(browser->CloseButtonRect())) << "after the last part";
  platform::SynthesizeKey(VirtualKey::Shift, true);
  Key(VirtualKey::Tab);
  platform::SynthesizeKey(VirtualKey::Shift, false);
  EXPECT_TRUE(marked(browser->CancelButtonRect())) << "Shift+Tab";

  // The arrows work on the list while it is marked.
  for (int i = 0; i < 3; ++i) Key(VirtualKey::Tab);
  ASSERT_TRUE(marked(browser->ListRect()));
  Key(VirtualKey::Down);
  EXPECT_TRUE(PumpUntil([&] { return Selected() == L"Backups"; }));

  // Enter on the marked cancel button cancels, though a name is given that
  // Enter would otherwise save over (after asking).
  for (int i = 0; i < 3; ++i) Key(VirtualKey::Tab);
  ASSERT_TRUE(marked(browser->CancelButtonRect()));
  Key(VirtualKey::Return);
  ASSERT_TRUE(PumpUntil([&] { return dialog->Result() != 0; }));
  EXPECT_EQ(dialog->Result(), 2);
  EXPECT_FALSE(browser->IsAsking());
  EXPECT_TRUE(dialog->Chosen().empty());
}

// Both languages' texts fit their places: looked at in the two pictures
// of each language this writes beside the build's programs.
TEST_F(FileDialogTest, Screenshots) {
  for (int i = 0; i < 14; ++i) temp.Write("Profile " + std::to_string(i) + ".xml", "<profile/>");
  for (int language : {1033, 1055}) {
    Shoot(language);
    dialog->DestroyWindow();
    EXPECT_TRUE(PumpUntilSettled());
  }
}

void FileDialogTest::Shoot(int language) {
  Open(CFileBrowser::Mode::Save, L"Gaming.xml", language);
  EXPECT_EQ(AcceptText(), ReadLanguageString(LanguageFolder(), language, kLanguageSection, 329));
  Key(VirtualKey::Down);
  Key(VirtualKey::Down);
  Key(VirtualKey::Down);
  const std::string stem = std::string(KESTREL_RUNTIME_DIR) + "/../file-dialog-" + std::to_string(language);
  const std::string out = stem + ".png";
  EXPECT_TRUE(dialog->GetPaintManager().GetPaintImage().SavePng(out));
  Key(VirtualKey::Return);
  ASSERT_TRUE(browser->IsAsking());
  ASSERT_TRUE(PumpUntilSettled());
  EXPECT_TRUE(dialog->GetPaintManager().GetPaintImage().SavePng(stem + "-replace.png"));
}

}  // namespace
