// What reaches a running window from outside: a second start's "show", the
// messages 1092 and 1691, and kestrelctl telling it the store changed.
#include <cstdlib>

#include "MainWindowFixture.h"
#include "app/AppMessages.h"
#include "app/pages/CustomKeyPage.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "platform/SyntheticInput.h"
#include "platform/UiLoop.h"
#include "store/SettingsStore.h"

namespace {

constexpr int kA = 0x04;

int RunCtl(const std::string& arguments) {
  const std::string command = std::string("'") + KESTRELCTL + "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class HandOverWindowTest : public MainWindowTest {
 protected:
  // The instance channel of this test's program, delivering to the window.
  void Listen() {
    const std::wstring name = Manager::GetDeviceName();
    m_lock = std::make_unique<platform::InstanceLock>(name, platform::UserDataFolder(name));
    ASSERT_TRUE(m_lock->IsFirst());
    ASSERT_TRUE(m_lock->StartListening([this](const platform::InstanceRequest& r) { m_handOver.Deliver(r); }));
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    m_lock.reset();
  }
  std::unique_ptr<platform::InstanceLock> m_lock;
};

TEST_F(HandOverWindowTest, ShowRequestShowsAHiddenWindow) {
  KeyboardDlg& dialog = Start();
  dialog.ShowWindow(platform::SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }));
  m_handOver.Deliver(platform::InstanceRequest{});
  EXPECT_TRUE(PumpUntil([&] { return dialog.IsWindowVisible() != 0; }));
}

TEST_F(HandOverWindowTest, KestrelctlActionAndQuitReachTheWindow) {
  KeyboardDlg& dialog = Start();
  Listen();
  // The key's action, not the key code, reaches the window.
  ASSERT_EQ(RunCtl("keys action A profile 1"), 0);
  std::vector<KeyAssignment> assignments;
  dialog.Store().DbListKeyAssignments(dialog.Store().DbGetCurrentProfile(), 0, assignments);
  ASSERT_EQ(assignments.size(), 1u);
  const int action = assignments[0].macro_value;
  EXPECT_EQ(RunCtl("action A"), 0);
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetLastSoftwareAction() == action; }));
  EXPECT_EQ(RunCtl("action B"), 2);
  EXPECT_EQ(RunCtl("quit"), 0);
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetSafeHwnd() == 0; }));
}

TEST_F(HandOverWindowTest, KestrelctlWithoutARunningProgramSaysSo) {
  ASSERT_EQ(RunCtl("keys action A profile 1"), 0);
  EXPECT_EQ(RunCtl("action A"), 2);
  EXPECT_EQ(RunCtl("quit"), 2);
}

TEST_F(HandOverWindowTest, KeySetByKestrelctlShowsItsTipInTheRunningWindow) {
  KeyboardDlg& dialog = Start();
  Listen();
  ASSERT_TRUE(dialog.CustomKey().KeyTips().empty());
  EXPECT_EQ(RunCtl("keys set A F5"), 0);
  EXPECT_TRUE(PumpUntil([&] { return !dialog.CustomKey().KeyTips().empty(); }));
  ASSERT_EQ(dialog.CustomKey().KeyTips().size(), 1u);
  EXPECT_EQ(dialog.CustomKey().KeyTips()[0].keyCode, kA);
  EXPECT_EQ(dialog.CustomKey().KeyTips()[0].description, L"F5");
}

TEST_F(HandOverWindowTest, DraggingTheBackgroundMovesTheWindow) {
  KeyboardDlg& dialog = Start();
  const CRect before = dialog.GetWindowRect();
  // A point of the caption strip, away from its buttons.
  const int x = before.left + 400;
  const int y = before.top + 25;
  ASSERT_TRUE(MovePointer(x, y));
  ASSERT_TRUE(PressButton(1, true));
  for (int step = 1; step <= 5; ++step) EXPECT_TRUE(MovePointer(x + step * 10, y + step * 6)) << step;
  EXPECT_TRUE(PressButton(1, false));
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetWindowRect().left == before.left + 50; }));
  const CRect after = dialog.GetWindowRect();
  EXPECT_EQ(after.left - before.left, 50);
  EXPECT_EQ(after.top - before.top, 30);
}
