// Buttons that lead somewhere outside the program show only where they can
// work: the firmware update and the website button need an address that is
// served (here by a loopback server), and the software update says which
// version runs and where updates come from instead of claiming a check.
#include <filesystem>
#include <memory>

#include "MainWindowFixture.h"
#include "TestHttpServer.h"
#include "app/CUIMessageBox.h"
#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/pages/SettingsPage.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kSettingsTab = 4;
constexpr int kLatestVersionText = 175;

// Puts `attribute` into the first element named `element` of `text`.
std::string WithAttribute(std::string text, const std::string& element, const std::string& attribute) {
  const size_t at = text.find("<" + element);
  if (at == std::string::npos) return text;
  text.insert(at + 1 + element.size(), " " + attribute);
  return text;
}

}  // namespace

class AddressButtonsTest : public MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    m_server.Stop();
  }

  // The shipped files, with the website in config.xml's software element
  // and the firmware address in the description when given.
  KeyboardDlg& StartWithAddresses(const std::string& website, const std::string& firmware) {
    namespace fs = std::filesystem;
    const fs::path folder = m_temp.Path("program");
    fs::remove_all(folder);
    fs::create_directories(folder / "layouts");
    std::string config = ReadTextFile(KESTREL_RUNTIME_DIR "/config.xml").value_or("");
    if (!website.empty()) {
      const size_t software = config.find("<software");
      const size_t inside = config.find('>', software) + 1;
      config.insert(inside, "<website url=\"" + website + "\"/>");
    }
    WriteTextFile((folder / "config.xml").string(), config);
    std::string layout = ReadTextFile(KESTREL_RUNTIME_DIR "/layouts/K87.xml").value_or("");
    if (!firmware.empty()) layout = WithAttribute(layout, "firmware", "url=\"" + firmware + "\"");
    WriteTextFile((folder / "layouts/K87.xml").string(), layout);

    KeyboardDlg::Options options;
    options.programFolder = platform::FromUtf8(folder.string() + "/");
    options.handOver = &m_handOver;
    options.monitorSource = platform::DeviceMonitorSource::Poll;
    m_dialog = std::make_unique<KeyboardDlg>(options);
    EXPECT_TRUE(m_dialog->CreateMainWindow());
    EXPECT_TRUE(PumpUntil([this] { return m_dialog->GetPresence().detectionDone && m_dialog->IsTaskQueueEmpty(); },
                          kDetectionMs));
    PumpUntilIdle();
    return *m_dialog;
  }

  void Close() {
    m_dialog->CloseAndDestroy();
    PumpUntilIdle();
    m_dialog.reset();
  }

  TestHttpServer m_server;
};

TEST_F(AddressButtonsTest, FirmwareAndWebsiteButtonsShowOnlyWithAServedAddress) {
  ASSERT_TRUE(m_server.Start());
  const struct {
    const char* what;
    std::string website;
    std::string firmware;
    bool shown;
  } cases[] = {
      {"the shipped files", "", "", false},
      {"placeholder addresses", "https://kestrel.example/", "https://kestrel.example/firmware/k87.zip", false},
      {"loopback addresses", m_server.Url("/"), m_server.Url("/fw"), true},
  };
  for (const auto& c : cases) {
    KeyboardDlg& dialog = StartWithAddresses(c.website, c.firmware);
    EXPECT_EQ(ui::IsShown(dialog.GetControl(FrameId::Website)), c.shown) << c.what;
    EXPECT_EQ(ui::IsShown(dialog.GetControl(SettingsPage::kFirmwareUpdate)), c.shown) << c.what;
    Close();
  }
}

TEST_F(AddressButtonsTest, SoftwareUpdateSaysWhichVersionRunsAndWhereUpdatesComeFrom) {
  // The shipped program folder: config.xml names the running version.
  KeyboardDlg& dialog = Start();
  const std::wstring version = dialog.Config().software.version;
  ASSERT_FALSE(version.empty());
  auto* strip = dynamic_cast<MTabCtrl*>(dialog.GetControl(FrameId::TabStrip));
  ASSERT_NE(strip, nullptr);
  const CRect tab = strip->GetItemInfo(kSettingsTab)->rect;
  ClickAt(CPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return dialog.GetCurrentTab() == kSettingsTab; }));

  for (const int language : {1033, 1055}) {
    LanguageId = language;
    dialog.ApplyLanguage();
    const std::wstring said = dialog.Settings().SoftwareUpdateText();
    EXPECT_NE(said.find(L"Kestrel " + version), std::wstring::npos) << language;
    EXPECT_NE(said.find(L".deb"), std::wstring::npos) << language;
    EXPECT_EQ(said.find(L"{0}"), std::wstring::npos) << language;
    EXPECT_NE(said, Text(kLatestVersionText)) << language;
  }

  // The button opens a box (answered by Enter) and nothing else happens.
  Steps().WhenWindowTakesKeys(CUIMessageBox::kWindowTitle).Key(VirtualKey::Return);
  const CRect r = dialog.GetControl(SettingsPage::kSoftwareUpdate)->GetRect();
  ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_TRUE(PumpUntil([&] { return m_script->Done(); }));
  EXPECT_TRUE(PumpUntil([] { return platform::FindWindowsByTitle(CUIMessageBox::kWindowTitle).empty(); }));
  EXPECT_TRUE(dialog.IsTaskQueueEmpty());
}
