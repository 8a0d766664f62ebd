// The settings page driven with the pointer: the language box re-texts the
// window, start at login writes the login entry, resetting keys and
// restoring defaults reach the virtual keyboard, and the firmware tool's
// download against a loopback server shows its progress, can be cancelled,
// fails with a message and, when whole, starts the tool and ends the window.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "MainWindowFixture.h"
#include "TestHttpServer.h"
#include "ZipFixture.h"
#include "app/AppContext.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/Registry.h"
#include "app/TextIds.h"
#include "app/WaitDlg.h"
#include "app/pages/CustomKeyPage.h"
#include "app/pages/SettingsPage.h"
#include "platform/Autostart.h"
#include "platform/ScreenCapture.h"
#include "platform/SyntheticInput.h"
#include "store/KeyAssignmentRules.h"
#include "store/SettingsStore.h"
#include "support/Sha256.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/MComboBox.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/controls/UpgradeButton.h"
#include "toolkit/core/MControl.h"

namespace {

using nlohmann::json;

constexpr int kA = 0x04;
constexpr int kF7 = 0x40;
constexpr int kSettingsTab = 4;
// The firmware address the test layouts name; the tool's archive is asked
// for with a doubled slash after it.
constexpr char kFirmwarePath[] = "/fw";
constexpr char kArchivePath[] = "/fw//FirmwareUpdateTool-.zip";

void Click(CPoint point) { EXPECT_TRUE(ClickScreenAt(point.x, point.y)) << "the click never reached the window"; }

std::string ToolScript(const std::string& marker) {
  return "#!/bin/sh\necho started > '" + marker + "'\n";
}

FixtureEntry Entry(const std::string& name, const std::string& data, uint32_t mode) {
  FixtureEntry entry;
  entry.name = name;
  entry.data = data;
  entry.externalAttributes = mode << 16;
  return entry;
}

TestResponse NotFound() {
  TestResponse response;
  response.status = 404;
  response.body = "gone";
  return response;
}

// Bytes that do not compress, so that the archive is as large as its content.
std::string Noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace

class SettingsPageTest : public MainWindowTest {
 protected:
  void TearDown() override {
    m_server.Resume();
    MainWindowTest::TearDown();
    m_server.Stop();
  }

  json State() const {
    const std::string text = m_control.StateText();
    return text.empty() ? json::object() : json::parse(text);
  }

  // The window with a program folder whose layout names the loopback
  // server as the firmware address.
  // `attributes` go into the description's <firmware> element too.
  KeyboardDlg& StartWithFirmwareServer(const std::string& attributes = "") {
    EXPECT_TRUE(m_server.Start());
    namespace fs = std::filesystem;
    const fs::path folder = m_temp.Path("program");
    fs::create_directories(folder / "layouts");
    fs::copy_file(KESTREL_RUNTIME_DIR "/config.xml", folder / "config.xml");
    std::string layout = ReadTextFile(KESTREL_RUNTIME_DIR "/layouts/K87.xml").value_or("");
    // The shipped description names no address: the server's goes in.
    const size_t firmware = layout.find("<firmware");
    EXPECT_NE(firmware, std::string::npos);
    EXPECT_EQ(layout.find("url=", firmware), std::string::npos);
    layout.insert(firmware + 9, " url=\"" + m_server.Url(kFirmwarePath) + "\" " + attributes);
    WriteTextFile((folder / "layouts/K87.xml").string(), layout);

    KeyboardDlg::Options options;
    options.programFolder = platform::FromUtf8(folder.string() + "/");
    options.handOver = &m_handOver;
    options.monitorSource = platform::DeviceMonitorSource::Poll;
    m_dialog = std::make_unique<KeyboardDlg>(options);
    EXPECT_TRUE(m_dialog->CreateMainWindow());
    EXPECT_TRUE(PumpUntil([this] { return m_dialog->GetPresence().detectionDone && m_dialog->IsTaskQueueEmpty(); },
                          kDetectionMs));
    EXPECT_TRUE(PumpUntil([this] { return m_dialog->GetNativeWindow()->IsEnabled(); }));
    PumpUntilIdle();
    return *m_dialog;
  }

  CPoint CentreOf(unsigned id) {
    const CRect r = m_dialog->GetControl(id)->GetRect();
    return m_dialog->ClientToScreen(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  void OpenSettingsTab() {
    auto* strip = dynamic_cast<MTabCtrl*>(m_dialog->GetControl(FrameId::TabStrip));
    ASSERT_NE(strip, nullptr);
    const CRect item = strip->GetItemInfo(kSettingsTab)->rect;
    Click(m_dialog->ClientToScreen(CPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2)));
    ASSERT_TRUE(PumpUntil([this] { return m_dialog->GetCurrentTab() == kSettingsTab; }));
  }

  // Gives A the F7 function in `profile` and waits until the keyboard has
  // it and the window takes clicks again (once the write has ended).
  // Returns A's key-map slot, or "" when that did not happen.
  std::string GiveAF7(KeyboardDlg& dialog, int profile) {
    if (!KeyAssignmentRules(SettingsStore::Instance()).AssignFunction(profile, kA, kF7, 0, 0, L"F7").Ok()) return "";
    const std::string slot = std::to_string(dialog.Layout().KeySlot(kA));
    dialog.QueueTask(DeviceTask::WriteKeyAssignments);
    if (!PumpUntil([&] { return State()["key_map"][slot] == json::array({kF7, 0x20}); }, kDetectionMs)) return "";
    if (!PumpUntil([&] { return dialog.IsTaskQueueEmpty() && dialog.GetNativeWindow()->IsEnabled(); })) return "";
    return slot;
  }

  enum class Button { First, No };
  // Answers the message boxes to come, one after the other, by clicking
  // their first button ("yes" or "OK") or "no" once each has the keyboard;
  // counts the boxes answered.
  void AnswerBoxes(const std::vector<Button>& buttons) {
    if (buttons.empty()) return;
    StepList& steps = Steps().Run();
    auto box = std::make_shared<platform::WindowHandle>(0);
    for (const Button button : buttons) {
      steps
          .When("a message box with the keyboard",
                [box] {
                  const platform::WindowHandle shown = StepScript::Shown(CUIMessageBox::kWindowTitle);
                  return shown != 0 && platform::HasKeyboardFocus(shown);
                },
                [box] { *box = StepScript::Shown(CUIMessageBox::kWindowTitle); })
          // The box is placed after it shows; the click goes to its place.
          .Settle()
          // Counted as the click starts: the last answer may end the window,
          // and these steps with it.  The click is worked out in the same
          // tick as this look, so the box is still there for it.
          .When("the box still shown",
                [box] {
                  const platform::Window* window = platform::WindowFromHandle(*box);
                  return window && window->IsVisible();
                },
                [this] {
                  ++m_boxesAnswered;
                  m_boxMessages.push_back(CUIMessageBox::ShownMessage());
                })
          .Click([box, button] {
            const platform::Window* window = platform::WindowFromHandle(*box);
            const platform::Rect r = window ? window->GetWindowRect() : platform::Rect{};
            const int middle = (r.left + r.right) / 2;
            // A yes/no box is 380 wide with its pair beside the middle; one
            // button spans the middle.
            return platform::Point{button == Button::First ? middle - 70 : middle + 70, r.bottom - 25};
          })
          .When("the answered box gone", [box] {
            const auto open = platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle);
            return std::find(open.begin(), open.end(), *box) == open.end();
          });
    }
  }
  // Clicks the control, which opens message boxes, and answers them.
  void ClickAnswering(unsigned id, std::vector<Button> buttons) {
    AnswerBoxes(buttons);
    Click(CentreOf(id));
  }

  SettingsPage& Page() { return m_dialog->Settings(); }
  DownloadButton* FirmwareButton() {
    return dynamic_cast<DownloadButton*>(m_dialog->GetControl(SettingsPage::kFirmwareUpdate));
  }
  static std::string TempFolderPath() { return platform::ToUtf8(UserDataFolder()) + "temp/"; }

  TestHttpServer m_server;
  int m_boxesAnswered = 0;
  // What each answered box said, in order.
  std::vector<std::wstring> m_boxMessages;
};

TEST_F(SettingsPageTest, ChoosingALanguageRetextsTheWindowAndStoresIt) {
  KeyboardDlg& dialog = Start();
  OpenSettingsTab();
  auto* box = dynamic_cast<MComboBox*>(dialog.GetControl(SettingsPage::kLanguage));
  ASSERT_NE(box, nullptr);
  // Every language with a file, each named in itself.
  const wchar_t* const names[] = {L"English", L"Deutsch", L"Español", L"Français", L"Türkçe", L"简体中文"};
  ASSERT_EQ(box->GetItemCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box->GetItemText(i), names[i]) << i;
  EXPECT_EQ(box->GetCurSel(), 0);

  auto* strip = dynamic_cast<MTabCtrl*>(dialog.GetControl(FrameId::TabStrip));
  struct Case {
    int row;
    int language;
    const wchar_t* settingsTab;
    const wchar_t* restoreButton;
    const wchar_t* scale150;  // a percentage as the language writes it
    // The home page's foot: the version line and the copyright line.
    const wchar_t* versionWords;
    const wchar_t* copyright;
  };
  for (const Case& c : {Case{4, 1055, L"Ayarlar", L"Varsayılanlara dön", L"%150", L"Sürüm ",
                             L"Telif hakkı © 2026 Kestrel geliştiricileri"},
                        Case{1, 1031, L"Optionen", L"Standard wiederherstellen", L"150\u00a0%", L"Version ",
                             L"Copyright © 2026 die Kestrel-Entwickler"},
                        Case{0, 1033, L"Settings", L"Restore defaults", L"150%", L"Ver: ",
                             L"Copyright © 2026 the Kestrel developers"}}) {
    Click(CentreOf(SettingsPage::kLanguage));
    ASSERT_TRUE(PumpUntil([&] { return box->IsOpen() != 0; })) << c.language;
    // The drop-down's rows lie under the box, 30 pixels each.
    const CRect r = box->GetRect();
    Click(dialog.ClientToScreen(CPoint((r.left + r.right) / 2, r.bottom + 15 + 30 * c.row)));
    ASSERT_TRUE(PumpUntil([&] { return LanguageId.load() == c.language; })) << c.language;
    // The window is re-texted after the choice.
    EXPECT_TRUE(PumpUntil([&] { return strip->GetItemInfo(kSettingsTab)->text == c.settingsTab; })) << c.language;
    EXPECT_EQ(ReadStoredLanguage(), c.language);
    EXPECT_EQ(box->GetCurData(), c.language);
    // The frame, this page and the other pages speak the new language.
    EXPECT_EQ(strip->GetItemInfo(kSettingsTab)->text, c.settingsTab);
    EXPECT_EQ(ui::GetText(dialog.GetControl(SettingsPage::kRestoreDefaults)), c.restoreButton);
    EXPECT_EQ(ui::GetText(dialog.GetControl(SettingsPage::kLanguageLabel)), Text(150));
    EXPECT_EQ(dialog.Frame().PageTitleTextId(), TextId::TabSettings);
    auto* scales = dynamic_cast<MComboBox*>(dialog.GetControl(SettingsPage::kScale));
    ASSERT_NE(scales, nullptr);
    const int row = scales->FindData(150);
    ASSERT_GE(row, 0);
    EXPECT_EQ(scales->GetItemText(row), c.scale150) << c.language;
    EXPECT_EQ(ui::GetText(dialog.GetControl(HomeId::Version)), c.versionWords + dialog.Config().software.version);
    EXPECT_EQ(ui::GetText(dialog.GetControl(HomeId::Notice)), c.copyright);
  }
}

TEST_F(SettingsPageTest, StartAtLoginWritesAndRemovesTheLoginEntry) {
  KeyboardDlg& dialog = Start();
  OpenSettingsTab();
  auto* check = dynamic_cast<CCheckButton*>(dialog.GetControl(SettingsPage::kStartAtLogin));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->GetCheck(), 0);
  const std::string entry = platform::ToUtf8(platform::AutostartEntryPath(DeviceName()));
  // The box's picture sits at its left edge.
  const CRect r = check->GetRect();
  const CPoint box = dialog.ClientToScreen(CPoint(r.left + 12, (r.top + r.bottom) / 2));
  for (const bool on : {true, false, true}) {
    Click(box);
    ASSERT_TRUE(PumpUntil([&] { return (check->GetCheck() != 0) == on; })) << on;
    EXPECT_EQ(std::filesystem::exists(entry), on);
  }
  const std::string text = ReadTextFile(entry).value_or("");
  const std::string exec = "Exec=" + platform::ToUtf8(platform::QuoteExecArgument(platform::ExecutableFile())) +
                           " " + std::string(kStartHiddenFlag) + "\n";
  EXPECT_NE(text.find(exec), std::string::npos) << text;
}

TEST_F(SettingsPageTest, RestoreDefaultsMakesANewStoreAndResetsTheKeyboard) {
  // Everything the restore puts back, changed first.
  LanguageId = 1055;
  WriteStoredLanguage(1055);
  WriteRegistryString(L"exit_mode", L"2");
  ASSERT_TRUE(platform::EnableAutostart(DeviceName(), L"/usr/bin/kestrel", {L"--hidden"}));
  KeyboardDlg& dialog = Start();
  ASSERT_TRUE(dialog.Profiles().AddProfile().Ok());
  dialog.LoadProfileList();
  ASSERT_EQ(dialog.CustomKey().Profiles().size(), 4u);
  const std::string slot = GiveAF7(dialog, dialog.GetCurrentProfile());
  ASSERT_FALSE(slot.empty());
  const int resets = State().value("reset_count", 0);

  OpenSettingsTab();
  EXPECT_EQ(dynamic_cast<CCheckButton*>(dialog.GetControl(SettingsPage::kStartAtLogin))->GetCheck(), 1);
  ClickAnswering(SettingsPage::kRestoreDefaults, {Button::First});
  EXPECT_TRUE(PumpUntil([&] { return State().value("reset_count", 0) == resets + 1; }, kDetectionMs));
  EXPECT_TRUE(PumpUntil([&] { return dialog.CurrentWaitDialog() == nullptr && dialog.IsTaskQueueEmpty(); }));
  // The window is re-texted in English as the last part of the restore.
  EXPECT_TRUE(PumpUntil([&] { return ui::GetText(dialog.GetControl(SettingsPage::kRestoreDefaults)) == L"Restore defaults"; }));
  PumpUntilIdle();
  EXPECT_EQ(m_boxesAnswered, 1);

  // A new store with the three default profiles, in English.
  std::vector<Profile> profiles;
  SettingsStore::Instance().DbListProfiles(profiles);
  EXPECT_EQ(profiles.size(), 3u);
  EXPECT_EQ(dialog.CustomKey().Profiles().size(), 3u);
  std::vector<KeyAssignment> assignments;
  SettingsStore::Instance().DbListKeyAssignments(dialog.GetCurrentProfile(), 0, assignments);
  EXPECT_TRUE(assignments.empty());
  // The keyboard got the default key map after the reset.
  EXPECT_NE(State()["key_map"][slot], json::array({kF7, 0x20}));
  EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 0);
  EXPECT_EQ(ReadStoredLanguage(), 1033);
  EXPECT_EQ(LanguageId.load(), 1033);
  EXPECT_EQ(ui::GetText(dialog.GetControl(SettingsPage::kRestoreDefaults)), L"Restore defaults");
  EXPECT_EQ(dynamic_cast<MComboBox*>(dialog.GetControl(SettingsPage::kLanguage))->GetCurData(), 1033);
  EXPECT_FALSE(platform::IsAutostartEnabled(DeviceName()));
  EXPECT_EQ(dynamic_cast<CCheckButton*>(dialog.GetControl(SettingsPage::kStartAtLogin))->GetCheck(), 0);
}

// Defaults restored while the keyboard is away reach it when it is back:
// it is reset, and keeps nothing of the old profile.
TEST_F(SettingsPageTest, RestoreDefaultsWithoutTheKeyboardResetsItWhenItArrives) {
  KeyboardDlg& dialog = Start();
  const std::string slot = GiveAF7(dialog, dialog.GetCurrentProfile());
  ASSERT_FALSE(slot.empty());
  const int resets = State().value("reset_count", 0);

  Plug(false);
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetPresence().status == DeviceStatus::Absent; }, kDetectionMs));
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 0; }));
  OpenSettingsTab();
  ClickAnswering(SettingsPage::kRestoreDefaults, {Button::First});
  ASSERT_TRUE(PumpUntil([&] { return m_boxesAnswered == 1 && dialog.CurrentWaitDialog() == nullptr; }));
  ASSERT_TRUE(PumpUntil([&] { return dialog.IsTaskQueueEmpty(); }));
  EXPECT_EQ(State().value("reset_count", 0), resets) << "nothing can reach an absent keyboard";

  Plug(true);
  EXPECT_TRUE(PumpUntil([&] { return State().value("reset_count", 0) == resets + 1; }, kDetectionMs));
  EXPECT_TRUE(PumpUntil([&] { return State()["key_map"][slot] != json::array({kF7, 0x20}); }));
  EXPECT_TRUE(PumpUntil([&] { return dialog.IsTaskQueueEmpty() && dialog.CurrentWaitDialog() == nullptr; }));
  EXPECT_EQ(State().value("reset_count", 0), resets + 1) << "one reset, once";
}

TEST_F(SettingsPageTest, AnsweringNoToRestoreChangesNothing) {
  KeyboardDlg& dialog = Start();
  ASSERT_TRUE(dialog.Profiles().AddProfile().Ok());
  WriteRegistryString(L"exit_mode", L"2");
  const int resets = State().value("reset_count", 0);
  OpenSettingsTab();
  ClickAnswering(SettingsPage::kRestoreDefaults, {Button::No});

  ASSERT_TRUE(PumpUntil([&] { return m_boxesAnswered == 1 && platform::FindWindowsByTitle(L"MessageBox").empty(); }));
  // Nothing is to happen after "no": a short look shows that nothing does.
  PumpUntilIdle();
  PumpFor(100);
  std::vector<Profile> profiles;
  SettingsStore::Instance().DbListProfiles(profiles);
  EXPECT_EQ(profiles.size(), 4u);
  EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 2);
  EXPECT_EQ(State().value("reset_count", 0), resets);
}

TEST_F(SettingsPageTest, ResetKeysClearsTheCurrentProfileOnTheKeyboard) {
  KeyboardDlg& dialog = Start();
  const int current = dialog.GetCurrentProfile();
  const std::string slot = GiveAF7(dialog, current);
  ASSERT_FALSE(slot.empty());
  OpenSettingsTab();
  ClickAnswering(SettingsPage::kResetKeys, {Button::First});
  EXPECT_TRUE(PumpUntil([&] { return State()["key_map"][slot] != json::array({kF7, 0x20}); }, kDetectionMs));
  std::vector<KeyAssignment> assignments;
  SettingsStore::Instance().DbListKeyAssignments(current, 0, assignments);
  EXPECT_TRUE(assignments.empty());
  EXPECT_TRUE(dialog.CustomKey().KeyTips().empty());
}

TEST_F(SettingsPageTest, FirmwareDownloadShowsProgressAndCanBeCancelled) {
  // Half the archive, then the server waits: the download stands still
  // part-way, as a slow one does.
  const std::string archive = BuildZip({Entry("FirmwareUpdateTool-.exe", ToolScript("/dev/null"), 0100755),
                                        Entry("payload.bin", Noise(200000), 0100644)});
  m_server.Serve(kArchivePath, TestResponse::Ok(archive).PauseAfter(archive.size() / 2));
  KeyboardDlg& dialog = StartWithFirmwareServer();
  OpenSettingsTab();
  DownloadButton* button = FirmwareButton();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsVisible());
  ClickAnswering(SettingsPage::kFirmwareUpdate, {Button::First});
  // The server stops at half the archive; the progress stands there.
  ASSERT_TRUE(PumpUntil([&] {
    const int now = button->GetDownloadProgress();
    return now > 40 && Page().StatusText() == L"Downloading the firmware update tool: " + std::to_wstring(now) + L"%";
  })) << button->GetDownloadProgress();
  PumpUntilIdle();
  const int progress = button->GetDownloadProgress();
  EXPECT_GT(progress, 40);
  EXPECT_LT(progress, 70);
  EXPECT_EQ(Page().StatusText(), L"Downloading the firmware update tool: " + std::to_wstring(progress) + L"%");
  EXPECT_TRUE(dialog.GetControl(SettingsPage::kCancelDownload)->IsVisible());
  EXPECT_FALSE(dialog.GetControl(FrameId::TabStrip)->IsEnabled());
  EXPECT_FALSE(dialog.GetControl(SettingsPage::kRestoreDefaults)->IsEnabled());
  // The bar along the button's bottom: green as far as the download has
  // come, dark after it.
  {
    auto capture = platform::ScreenCapture::Open();
    ASSERT_NE(capture, nullptr);
    const CRect r = button->GetRect();
    const int trackWidth = r.Width() - 8;
    const CPoint filled = dialog.ClientToScreen(CPoint(r.left + 4 + trackWidth * progress / 200, r.bottom - 5));
    const CPoint empty = dialog.ClientToScreen(CPoint(r.right - 8, r.bottom - 5));
    // Read until the screen shows the bar (the compositor puts our window
    // on it in its own time), or the time is up.
    uint32_t filledColour = 0, emptyColour = 0;
    PumpUntil([&] {
      platform::ScreenPixels screen;
      if (!capture->Capture(screen)) return false;
      const auto at = [&](CPoint p) { return screen.pixels[p.y * screen.stride + p.x] & 0xFFFFFF; };
      filledColour = at(filled);
      emptyColour = at(empty);
      return filledColour == 0x3CC85Au && emptyColour != 0x3CC85Au;
    });
    EXPECT_EQ(filledColour, 0x3CC85Au);
    EXPECT_NE(emptyColour, 0x3CC85Au);
  }

  Click(CentreOf(SettingsPage::kCancelDownload));
  ASSERT_TRUE(PumpUntil([&] { return !Page().IsDownloading(); }));
  EXPECT_TRUE(PumpUntil([&] { return Page().StatusText() == L"The download was cancelled."; }));
  PumpUntilIdle();
  EXPECT_EQ(Page().StatusText(), L"The download was cancelled.");
  EXPECT_EQ(m_boxesAnswered, 1);  // no message for a cancel
  EXPECT_TRUE(platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty());
  EXPECT_EQ(button->GetDownloadProgress(), -1);
  EXPECT_FALSE(dialog.GetControl(SettingsPage::kCancelDownload)->IsVisible());
  EXPECT_TRUE(dialog.GetControl(FrameId::TabStrip)->IsEnabled());
  EXPECT_FALSE(std::filesystem::exists(TempFolderPath() + "FirmwareUpdateTool-.zip"));
  EXPECT_FALSE(dialog.FirmwareDownload().IsBusy());
  // The window stays, and its tabs take clicks again.
  EXPECT_EQ(platform::FindWindowsByTitle(Manager::GetDeviceName()).size(), 1u);
  auto* strip = dynamic_cast<MTabCtrl*>(dialog.GetControl(FrameId::TabStrip));
  const CRect home = strip->GetItemInfo(0)->rect;
  Click(dialog.ClientToScreen(CPoint((home.left + home.right) / 2, (home.top + home.bottom) / 2)));
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == 0; }));
}

TEST_F(SettingsPageTest, AFailedDownloadSaysWhyAndTheWindowStays) {
  struct Case {
    const char* what;
    TestResponse response;
    int textId;
  };
  const Case cases[] = {
      {"no such archive", NotFound(), 182},
      {"not a zip", TestResponse::Ok("this is no archive"), 183},
      {"no tool inside", TestResponse::Ok(BuildZip({Entry("readme.txt", "hello", 0100644)})), 184},
      {"redirected to a file", TestResponse::Redirect("file:///etc/passwd"), 1950},
      {"redirected in a loop", TestResponse::Redirect(kArchivePath), 1951},
      // Zeros deflate a thousandfold: a whole zip far past the unpacking cap.
      {"unpacks past its limit",
       TestResponse::Ok(BuildZip({Entry("FirmwareUpdateTool-.exe", std::string(4 << 20, '\0'), 0100755)})), 1953},
  };
  KeyboardDlg& dialog = StartWithFirmwareServer();
  OpenSettingsTab();
  for (const Case& c : cases) {
    m_server.Serve(kArchivePath, c.response);
    const int answered = m_boxesAnswered;
    ClickAnswering(SettingsPage::kFirmwareUpdate, {Button::First, Button::First});  // the question, then the failure
    ASSERT_TRUE(PumpUntil([&] { return m_boxesAnswered == answered + 2 && !Page().IsDownloading(); })) << c.what;
    ASSERT_TRUE(PumpUntil([&] { return platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); })) << c.what;
    EXPECT_EQ(Page().StatusText(), Text(c.textId)) << c.what;
    EXPECT_EQ(platform::FindWindowsByTitle(Manager::GetDeviceName()).size(), 1u) << c.what;
    EXPECT_TRUE(dialog.GetControl(SettingsPage::kFirmwareUpdate)->IsEnabled()) << c.what;
    EXPECT_TRUE(dialog.GetControl(FrameId::TabStrip)->IsEnabled()) << c.what;
  }
}

TEST_F(SettingsPageTest, AWholeArchiveStartsTheToolAndEndsTheWindow) {
  const std::string marker = m_temp.Path("tool-ran");
  const std::string tool = ToolScript(marker);
  const std::string archive =
      BuildZip({Entry("FirmwareUpdateTool-.exe", tool, 0100755), Entry("payload.bin", Noise(50000), 0100644)});
  m_server.Serve(kArchivePath, TestResponse::Ok(archive));
  // The description vouches for both: no question beyond the first.
  StartWithFirmwareServer("archive_sha256=\"" + Sha256::OfBytes(archive) + "\" tool_sha256=\"" +
                          Sha256::OfBytes(tool) + "\"");
  OpenSettingsTab();
  ClickAnswering(SettingsPage::kFirmwareUpdate, {Button::First});
  EXPECT_TRUE(PumpUntil([&] { return platform::FindWindowsByTitle(Manager::GetDeviceName()).empty(); }));
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(marker) && ReadTextFile(marker).value_or("") == "started\n"; }));
  EXPECT_EQ(ReadTextFile(marker).value_or(""), "started\n");
  // Extracted beside the tool; the archive itself is gone.
  EXPECT_EQ(std::filesystem::file_size(TempFolderPath() + "payload.bin"), 50000u);
  EXPECT_FALSE(std::filesystem::exists(TempFolderPath() + "FirmwareUpdateTool-.zip"));
  EXPECT_EQ(m_boxesAnswered, 1);
}

// Starts the window with `attributes` in the description's <firmware>,
// asks for the tool served as `archive` (holding `tool`), answers the boxes
// and checks that the tool did not run, with `textId` as the reason; the
// window stays.  Returns the message of the box after the first question.
class FirmwareRefusalTest : public SettingsPageTest {
 protected:
  std::wstring ExpectRefused(const std::string& attributes, const std::vector<Button>& answers, int textId) {
    KeyboardDlg& dialog = StartWithFirmwareServer(attributes);
    OpenSettingsTab();
    const int answered = m_boxesAnswered;
    ClickAnswering(SettingsPage::kFirmwareUpdate, answers);
    EXPECT_TRUE(PumpUntil([&] {
      return m_boxesAnswered == answered + static_cast<int>(answers.size()) && !Page().IsDownloading();
    }));
    EXPECT_TRUE(PumpUntil([&] { return platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }));
    EXPECT_EQ(Page().StatusText(), Text(textId));
    EXPECT_FALSE(std::filesystem::exists(TempFolderPath() + "FirmwareUpdateTool-.exe"));
    EXPECT_FALSE(std::filesystem::exists(m_marker));
    EXPECT_EQ(platform::FindWindowsByTitle(Manager::GetDeviceName()).size(), 1u);
    EXPECT_TRUE(dialog.GetControl(SettingsPage::kFirmwareUpdate)->IsEnabled());
    return m_boxMessages.size() > static_cast<size_t>(answered + 1) ? m_boxMessages[answered + 1] : std::wstring();
  }

  const std::string m_marker = m_temp.Path("tool-ran");
  const std::string m_tool = ToolScript(m_marker);
  const std::string m_archive = BuildZip({Entry("FirmwareUpdateTool-.exe", m_tool, 0100755)});
};

// Without digests in the description the user is asked, with the tool's
// name and size; No leaves nothing to run.
TEST_F(FirmwareRefusalTest, AnUncheckedToolIsNamedAndDoesNotRunWithoutAYes) {
  m_server.Serve(kArchivePath, TestResponse::Ok(m_archive));
  const std::wstring question = ExpectRefused("", {Button::First, Button::No, Button::First}, 921);
  EXPECT_NE(question.find(L"FirmwareUpdateTool-.exe"), std::wstring::npos) << platform::ToUtf8(question);
  EXPECT_NE(question.find(std::to_wstring(m_tool.size())), std::wstring::npos) << platform::ToUtf8(question);
}

// A tool whose digest differs from the description's is refused and removed.
TEST_F(FirmwareRefusalTest, AToolWithAnotherDigestIsRefused) {
  m_server.Serve(kArchivePath, TestResponse::Ok(m_archive));
  ExpectRefused("archive_sha256=\"" + Sha256::OfBytes(m_archive) + "\" tool_sha256=\"" + Sha256::OfBytes("other") +
                    "\"",
                {Button::First, Button::First}, 920);
}
