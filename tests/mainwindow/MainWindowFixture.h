#pragma once
// The main window on a real X window, in a home of its own, against the
// virtual keyboard: each test gets a factory-fresh keyboard of its own name.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "MessagePump.h"
#include "StepScript.h"
#include "VirtualKeyboardControl.h"
#include "app/AppContext.h"
#include "app/HandOver.h"
#include "app/KeyboardDlg.h"
#include "app/Language.h"
#include "app/Startup.h"
#include "platform/SyntheticInput.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "toolkit/core/Manager.h"

class MainWindowTest : public ::testing::Test {
 protected:
  // Device arrival and removal come from the two-second poll.
  static constexpr int kDetectionMs = 6000;

  void SetUp() override {
    if (!platform::OpenDisplay()) GTEST_SKIP() << "no X display: the main window tests run under Xvfb (make test)";
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    std::filesystem::create_directories(m_temp.Path("run"));
    std::filesystem::permissions(m_temp.Path("run"), std::filesystem::perms::owner_all);
    LanguageId = 1033;
    // What start-up does before it creates the window.
    ASSERT_TRUE(PrepareDatabaseFolder(DatabaseFolder()));
    Plug(true);
  }

  void TearDown() override {
    // Steps under way end first, so no key or button stays pressed.
    if (m_script) {
      EXPECT_TRUE(PumpUntil([this] { return m_script->Idle(); }));
    }
    m_script.reset();
    if (m_dialog) {
      m_dialog->CloseAndDestroy();
      // What the going window still had queued is handled before it goes.
      PumpUntilIdle();
      m_dialog.reset();
    }
    LanguageId = 1033;
  }

  void Plug(bool connected) {
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=" + (connected ? "0" : "") + "\n");
  }

  // Creates the window; with `waitForDetection` pumps until the first
  // detection's result is in the window and handled.
  KeyboardDlg& Start(bool waitForDetection = true) {
    KeyboardDlg::Options options;
    options.programFolder = platform::FromUtf8(KESTREL_RUNTIME_DIR "/");
    options.handOver = &m_handOver;
    options.monitorSource = platform::DeviceMonitorSource::Poll;
    m_dialog = std::make_unique<KeyboardDlg>(options);
    EXPECT_TRUE(m_dialog->CreateMainWindow());
    if (waitForDetection) {
      EXPECT_TRUE(PumpUntil([this] { return m_dialog->GetPresence().detectionDone && m_dialog->IsTaskQueueEmpty(); },
                            kDetectionMs));
      // The worker enables the window again a moment after the result came.
      EXPECT_TRUE(PumpUntil([this] { return m_dialog->GetNativeWindow()->IsEnabled(); }));
      PumpUntilIdle();
    }
    return *m_dialog;
  }

  static std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

  // A real click (XTest) at a point of the window: move, press and release
  // each taken by the window before the next comes.
  void ClickAt(CPoint client, int button = 1) {
    const CPoint point = m_dialog->ClientToScreen(client);
    EXPECT_TRUE(ClickScreenAt(point.x, point.y, button)) << "the click at " << client.x << "," << client.y
                                                         << " never reached the window";
  }

  // Steps for the moments a modal loop (a menu, a dialog, a message box)
  // runs; made once the display is open.
  StepScript& Steps() {
    if (!m_script) m_script = std::make_unique<StepScript>();
    return *m_script;
  }

  TempFolder m_temp;
  ScopedEnv m_home{"HOME", m_temp.Path("home")};
  ScopedEnv m_config{"XDG_CONFIG_HOME", m_temp.Path("config")};
  ScopedEnv m_data{"XDG_DATA_HOME", m_temp.Path("data")};
  ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_temp.Path("run")};
  VirtualKeyboardControl m_control;
  HandOver m_handOver;
  std::unique_ptr<KeyboardDlg> m_dialog;
  std::unique_ptr<StepScript> m_script;
};
