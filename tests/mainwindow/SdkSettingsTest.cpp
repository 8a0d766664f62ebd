// The settings page's part for lighting programs, driven with the pointer
// and the keys: the check box stores the setting and the window starts and
// stops listening on the loopback port, a port typed and confirmed with
// Enter moves the server there, and a port nobody may use is not kept.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackPort.h"
#include "MainWindowFixture.h"
#include "app/ControlAccess.h"
#include "app/ControlIds.h"
#include "app/SdkLight.h"
#include "app/SdkSetting.h"
#include "app/pages/SdkSettingsPage.h"
#include "platform/SyntheticInput.h"
#include "store/ImportReport.h"
#include "platform/VirtualKeys.h"
#include "toolkit/controls/CCheckButton.h"
#include "toolkit/controls/InPlaceEdit.h"
#include "toolkit/controls/MEdit.h"
#include "toolkit/controls/MTabCtrl.h"
#include "toolkit/core/MAirBladder.h"
#include "toolkit/core/MControl.h"

namespace {

constexpr int kSettingsTab = 4;
constexpr int kPortRangeText = 1600;

}  // namespace

class SdkSettingsTest : public MainWindowTest {
 protected:
  void OpenSettingsTab() {
    auto* strip = dynamic_cast<MTabCtrl*>(m_dialog->GetControl(FrameId::TabStrip));
    ASSERT_NE(strip, nullptr);
    const CRect item = strip->GetItemInfo(kSettingsTab)->rect;
    ClickAt(CPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    ASSERT_TRUE(PumpUntil([this] { return m_dialog->GetCurrentTab() == kSettingsTab; }));
  }
  void ClickControl(unsigned id) {
    const CRect r = m_dialog->GetControl(id)->GetRect();
    // The check box's box sits at its left end.
    ClickAt(CPoint(r.left + 12, (r.top + r.bottom) / 2));
  }
  // Replaces the port box's text by typing, then presses Enter unless told
  // not to.
  void TypePort(const std::string& digits, bool enter = true) {
    auto* edit = dynamic_cast<MEdit*>(m_dialog->GetControl(SdkSettingsPage::kPort));
    ASSERT_NE(edit, nullptr);
    const CRect r = edit->GetRect();
    ClickAt(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] {
      return edit->GetEditor() && edit->GetEditor()->IsOpen() &&
             platform::HasKeyboardFocus(edit->GetEditor()->GetWindow().GetHandle());
    })) << "the port box did not open for typing";
    EXPECT_TRUE(TypeKey(VirtualKey::End));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(TypeKey(VirtualKey::Back));
    for (char c : digits) EXPECT_TRUE(TypeKey(c));
    if (enter) {
      EXPECT_TRUE(TypeKey(VirtualKey::Return));
    }
  }
  std::wstring Status() { return m_dialog->SdkSettings().StatusText(); }
  static std::wstring RangeTip() { return FillPlaceholders(Text(kPortRangeText), {L"1024", L"65535"}); }
};

TEST_F(SdkSettingsTest, TheCheckBoxAndThePortStartAndStopTheLoopbackServer) {
  const int port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  WriteSdkSetting({false, static_cast<std::uint16_t>(port)});
  KeyboardDlg& dialog = Start();
  OpenSettingsTab();
  auto* check = dynamic_cast<CCheckButton*>(dialog.GetControl(SdkSettingsPage::kAllow));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->GetCheck(), 0) << "off until the user turns it on";
  EXPECT_FALSE(ListeningOnLoopback(port));
  EXPECT_EQ(Status(), Text(865));

  ClickControl(SdkSettingsPage::kAllow);
  ASSERT_TRUE(PumpUntil([&] { return ReadSdkSetting().enabled; })) << "the check was not stored";
  EXPECT_TRUE(PumpUntil([&] { return ListeningOnLoopback(port); }));
  EXPECT_NE(Status().find(std::to_wstring(port)), std::wstring::npos) << platform::ToUtf8(Status());

  // Another port, typed and confirmed: the server moves there.
  const int other = FreeLoopbackPort();
  ASSERT_NE(other, port);
  TypePort(std::to_string(other));
  ASSERT_TRUE(PumpUntil([&] { return ReadSdkSetting().port == other; })) << "the port was not stored";
  EXPECT_TRUE(PumpUntil([&] { return ListeningOnLoopback(other) && !ListeningOnLoopback(port); }));

  // A port below 1024 becomes 1024 when the edit ends, and a tip names the
  // usable ports.
  TypePort("80");
  EXPECT_TRUE(PumpUntil([&] {
    auto* edit = dynamic_cast<MEdit*>(dialog.GetControl(SdkSettingsPage::kPort));
    return edit && !edit->IsEditFocused() && edit->GetEditText() == L"1024";
  }));
  EXPECT_TRUE(PumpUntil([&] { return ReadSdkSetting().port == 1024; }));
  EXPECT_EQ(dialog.SdkSettings().PortTip(), RangeTip());

  ClickControl(SdkSettingsPage::kAllow);
  ASSERT_TRUE(PumpUntil([&] { return !ReadSdkSetting().enabled; }));
  EXPECT_TRUE(PumpUntil([&] { return !ListeningOnLoopback(other); }));
  EXPECT_EQ(Status(), Text(865));
}

TEST_F(SdkSettingsTest, APortAnotherProgramHoldsIsSaidOnThePage) {
  // Something else listens on the port already.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length), 0);
  const int port = ntohs(a.sin_port);
  WriteSdkSetting({true, static_cast<std::uint16_t>(port)});
  KeyboardDlg& dialog = Start();
  OpenSettingsTab();
  ASSERT_NE(dialog.Sdk(), nullptr);
  EXPECT_FALSE(dialog.Sdk()->Serving());
  const std::wstring status = Status();
  EXPECT_NE(status.find(std::to_wstring(port)), std::wstring::npos) << platform::ToUtf8(status);
  EXPECT_NE(status.find(L"in use"), std::wstring::npos) << platform::ToUtf8(status);
  ::close(fd);
}

// A lighting program's save mode changes the stored light only once the
// user ticked the second box; the server follows the box at once.
TEST_F(SdkSettingsTest, TheSaveModeBoxIsStoredAndTheServerFollowsIt) {
  const int port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  WriteSdkSetting({true, static_cast<std::uint16_t>(port)});
  KeyboardDlg& dialog = Start();
  OpenSettingsTab();
  auto* check = dynamic_cast<CCheckButton*>(dialog.GetControl(SdkSettingsPage::kSaveMode));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(dialog.Sdk(), nullptr);
  EXPECT_EQ(check->GetCheck(), 0) << "refused until the user allows it";
  EXPECT_FALSE(dialog.Sdk()->SaveModeAllowed());

  ClickControl(SdkSettingsPage::kSaveMode);
  ASSERT_TRUE(PumpUntil([&] { return ReadSdkSetting().storedChanges; })) << "the box was not stored";
  EXPECT_TRUE(dialog.Sdk()->SaveModeAllowed());
  EXPECT_TRUE(ReadSdkSetting().enabled) << "the other choices stay";

  ClickControl(SdkSettingsPage::kSaveMode);
  ASSERT_TRUE(PumpUntil([&] { return !ReadSdkSetting().storedChanges; }));
  EXPECT_FALSE(dialog.Sdk()->SaveModeAllowed());
}

// A port past 65535 becomes 65535 at the digit that passed it, before the
// edit ends, with the tip that names the usable ports.
TEST_F(SdkSettingsTest, APortPastTheRangeBecomesItsEndAsItIsTyped) {
  const int port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  WriteSdkSetting({false, static_cast<std::uint16_t>(port)});
  KeyboardDlg& dialog = Start();
  OpenSettingsTab();
  TypePort("99999", false);
  auto* edit = dynamic_cast<MEdit*>(dialog.GetControl(SdkSettingsPage::kPort));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"65535"; })) << platform::ToUtf8(edit->GetEditText());
  EXPECT_TRUE(edit->IsEditFocused()) << "the edit goes on";
  EXPECT_EQ(dialog.SdkSettings().PortTip(), RangeTip());
  auto* balloon = dialog.GetPaintManager().GetAirBladder();
  EXPECT_TRUE(PumpUntil([&] { return balloon && balloon->IsShown(); }));
  EXPECT_TRUE(TypeKey(VirtualKey::Return));
  EXPECT_TRUE(PumpUntil([&] { return ReadSdkSetting().port == 65535; }));
}
