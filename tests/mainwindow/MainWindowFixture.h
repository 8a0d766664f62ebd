#pragma once
// The main window on a real X window, in a home of its own, against the
// virtual keyboard: each test gets a factory-fresh keyboard of its own name.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>

#include "MessagePump.h"
#include "VirtualKeyboardControl.h"
#include "app/AppContext.h"
#include "app/HandOver.h"
#include "app/KeyboardDlg.h"
#include "app/Language.h"
#include "app/Startup.h"
#include "platform/SyntheticInput.h"
#include "platform/TextConvert.h"
#include "platform/UiLoop.h"
#include "tests/platform/TempFolder.h"
#include "toolkit/core/Manager.h"

class MainWindowTest : public ::testing::Test {
 protected:
  // Device arrival and removal come from the two-second poll.
  static constexpr int kDetectionMs = 6000;

  void SetUp() override {
    if (!platform::OpenDisplay()) GTEST_SKIP() << "no X display: the main window tests run under Xvfb (make test)";
    ASSERT_TRUE(VirtualKeyboardControl::SimulatorLoaded()) << "run through CTest, which preloads the simulator";
    std::filesystem::create_directories(m_temp.Path("run"));
    LanguageId = 1033;
    // What start-up does before it creates the window.
    ASSERT_TRUE(PrepareDatabaseFolder(DatabaseFolder()));
    Plug(true);
  }

  void TearDown() override {
    if (m_dialog) {
      m_dialog->CloseAndDestroy();
      PumpFor(20);
      m_dialog.reset();
    }
    LanguageId = 1033;
  }

  void Plug(bool connected) {
    m_control.Set(std::string("keyboard=") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                  "\nmodes=" + (connected ? "0" : "") + "\n");
  }

  // Creates the window; with `waitForDetection` pumps until the first
  // detection's result is on screen.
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
      PumpFor(50);
    }
    return *m_dialog;
  }

  static std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

  // A real click (XTest) at a point of the window, with time for the
  // window to take the press and the release as separate events.
  void ClickAt(CPoint client, int button = 1) {
    const CPoint point = m_dialog->ClientToScreen(client);
    platform::SynthesizeMouseMove(point.x, point.y);
    PumpFor(30);
    platform::SynthesizeButton(button, true);
    PumpFor(30);
    platform::SynthesizeButton(button, false);
    PumpFor(60);
  }

  // Runs `action` on the UI thread when `ms` have passed, also while a
  // modal loop runs; nothing once `cancelled` is set.
  void After(int ms, std::function<void()> action, std::shared_ptr<const bool> cancelled = nullptr) {
    const auto when = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    AtTime(when, std::move(action), std::move(cancelled));
  }
  void AtTime(std::chrono::steady_clock::time_point when, std::function<void()> action,
              std::shared_ptr<const bool> cancelled) {
    m_dialog->PostToUi([this, when, action, cancelled] {
      if (cancelled && *cancelled) return;
      if (std::chrono::steady_clock::now() >= when) {
        action();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      AtTime(when, action, cancelled);
    });
  }

  // Runs `action` on the UI thread once a window titled `title` exists,
  // also while a modal loop runs; gives up after about three seconds.
  void WhenWindowAppears(const std::wstring& title, std::function<void(platform::WindowHandle)> action,
                         int triesLeft = 600) {
    m_dialog->PostToUi([this, title, action, triesLeft] {
      const auto windows = platform::FindWindowsByTitle(title);
      if (!windows.empty()) {
        action(windows.front());
      } else if (triesLeft > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        WhenWindowAppears(title, action, triesLeft - 1);
      }
    });
  }

  TempFolder m_temp;
  ScopedEnv m_home{"HOME", m_temp.Path("home")};
  ScopedEnv m_config{"XDG_CONFIG_HOME", m_temp.Path("config")};
  ScopedEnv m_data{"XDG_DATA_HOME", m_temp.Path("data")};
  ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_temp.Path("run")};
  VirtualKeyboardControl m_control;
  HandOver m_handOver;
  std::unique_ptr<KeyboardDlg> m_dialog;
};
