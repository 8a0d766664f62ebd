// The tray icon, its menu and the close button of the main window.
#include <memory>

#include "app/AppMessages.h"
#include "app/CloseWindowTipDlg.h"
#include "app/KeyboardDlg.h"
#include "app/bus/BusService.h"
#include "app/Language.h"
#include "app/Registry.h"
#include "app/TextIds.h"
#include "app/pages/HomePage.h"
#include "platform/UiLoop.h"
#include "store/SettingsStore.h"
#include "toolkit/controls/MenuWnd.h"
#include "toolkit/core/Image.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/SkinFolder.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

constexpr int kExitModeHide = 1;
constexpr int kExitModeExit = 2;
constexpr int kMenuCloseBehaviourText = 10;
constexpr int kMenuExitText = 11;
// The tip holds at most this many characters.
constexpr size_t kTipLength = 127;
constexpr int kMenuWidth = 200;
constexpr int kMenuMargin = 30;

}  // namespace

void KeyboardDlg::AddTrayIcon() {
  if (m_tray) return;
  // Watched before the first try, so that a host coming in between is not
  // missed.
  if (!m_trayWatch) m_trayWatch = platform::TrayHostWatch::Start(GetSafeHwnd(), AppMessage::TrayCallback);
  // Made once: the tries when a host comes reuse it.
  if (m_trayOptions.owner == 0) m_trayOptions = TrayOptions();
  m_tray = platform::TrayIcon::Create(m_trayOptions);
}

platform::TrayIconOptions KeyboardDlg::TrayOptions() {
  platform::TrayIconOptions options;
  options.owner = GetSafeHwnd();
  options.callbackMessage = AppMessage::TrayCallback;
  options.name = Manager::GetDeviceName();
  options.tip = options.name.substr(0, kTipLength);
  if (std::unique_ptr<Image> icon = MRender::LoadIconFromFile(SkinFolder::SkinFile(L"Kestrel.ico"))) {
    const Canvas& frame = icon->GetFrame(0);
    options.width = frame.Width();
    options.height = frame.Height();
    options.pixels.resize(static_cast<size_t>(options.width) * options.height);
    for (int y = 0; y < options.height; ++y) {
      for (int x = 0; x < options.width; ++x) {
        options.pixels[static_cast<size_t>(y) * options.width + x] = frame.GetPixel(x, y);
      }
    }
  }
  return options;
}

void KeyboardDlg::RetryTrayIcon() {
  if (m_closing) return;
  // A StatusNotifier icon whose watcher went registers again by itself
  // when a watcher comes back; an XEmbed one is gone for good.
  if (m_tray && (m_tray->IsShown() || m_tray->Host() == platform::TrayHost::StatusNotifier)) return;
  m_tray.reset();
  AddTrayIcon();
}

void KeyboardDlg::RemoveTrayIcon() {
  m_trayWatch.reset();
  m_tray.reset();
}

std::wstring KeyboardDlg::TrayTipText() {
  std::wstring state;
  const std::wstring keyboard = m_home->ConnectedName();
  if (m_home->GetStatus() == DeviceStatus::Present && !keyboard.empty()) {
    std::wstring profile;
    Store().DbGetProfileName(m_currentProfile.load(), profile);
    state = Text(TextId::TrayTipConnected);
    for (const auto& [mark, value] : {std::pair<std::wstring, std::wstring>{L"%1", keyboard}, {L"%2", profile}}) {
      if (const size_t at = state.find(mark); at != std::wstring::npos) state.replace(at, mark.size(), value);
    }
  } else {
    state = Text(m_home->GetStatus() == DeviceStatus::PresentNotAccessible ? TextId::StatusNotAccessible
                                                                            : TextId::StatusNotConnected);
  }
  return Manager::GetDeviceName() + L": " + state;
}

void KeyboardDlg::ShowTrayTip() {
  platform::Window* window = GetNativeWindow();
  if (!window || !m_tray) return;
  const platform::TrayIconPlace icon = m_tray->Place();
  if (icon.width <= 0 || icon.height <= 0) return;
  const std::wstring tip = TrayTipText();
  m_tray->SetTip(tip);
  if (!m_trayTip) m_trayTip = std::make_unique<ToolTipWindow>(window);
  // The tip places itself below a rectangle of the window's client area
  // (above it at the bottom of the screen): the icon's, wherever it is.
  const platform::Point origin = window->ClientToScreen({0, 0});
  m_trayTip->Show(tip, CRect(icon.x - origin.x, icon.y - origin.y, icon.x - origin.x + icon.width,
                             icon.y - origin.y + icon.height));
}

void KeyboardDlg::UpdateTrayTip() {
  if (m_tray && !m_closing) m_tray->SetTip(TrayTipText());
  // What the tip says is what the bus's properties say.
  if (m_bus) m_bus->Refresh();
}

void KeyboardDlg::HideTrayTip() {
  if (m_trayTip) m_trayTip->Hide();
}

void KeyboardDlg::OnTrayCallback(intptr_t what) {
  if (what != platform::WM_MOUSEHOVER) HideTrayTip();
  switch (what) {
    case platform::WM_MOUSEHOVER:
      ShowTrayTip();
      break;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
      ShowFromTray();
      break;
    case platform::WM_RBUTTONUP:
      ShowTrayMenu();
      break;
    case platform::kTrayHostGone:
      // Nothing could bring a hidden window back now.
      if (!IsWindowVisible() && !IsIconic()) ShowWindow(platform::SW_SHOWMINIMIZED);
      break;
    case platform::kTrayHostArrived:
      RetryTrayIcon();
      break;
    default:
      break;
  }
}

void KeyboardDlg::ShowFromTray() {
  ShowWindow(platform::SW_SHOWNORMAL);
  BringToTop();
  SetFocus();
}

void KeyboardDlg::ShowTrayMenu() {
  // One menu at a time: a second click while it is open only closes it.
  if (!platform::FindWindowsByTitle(L"Menu Window").empty()) return;
  const platform::Point at = platform::GetCursorPos();
  MenuWnd* menu = MenuWnd::New(this);
  menu->Create(GetSafeHwnd(), CPoint(at.x, at.y), AppMessage::TrayMenuCommand, L"", kMenuMargin, kMenuWidth,
               BACK_MODE_FRAME);
  menu->AddMenu(Text(kMenuCloseBehaviourText), AppMessage::TrayMenuItem::CloseBehaviour);
  menu->AddMenu(Text(kMenuExitText), AppMessage::TrayMenuItem::Exit);
  menu->ShowModal(1);
}

void KeyboardDlg::OnTrayMenuCommand(unsigned item) {
  if (item == AppMessage::TrayMenuItem::CloseBehaviour) {
    ClosePopUps();
    AskCloseBehaviour();
  } else if (item == AppMessage::TrayMenuItem::Exit) {
    ExitProgram();
  }
}

int KeyboardDlg::AskCloseBehaviour() {
  using HideTarget = CloseWindowTipDlg::HideTarget;
  const HideTarget target = m_tray && m_tray->IsShown() ? HideTarget::Tray
                            : platform::HasWindowManager() ? HideTarget::TaskBar
                                                           : HideTarget::Withdrawn;
  const int chosen = ::AskCloseBehaviour(this, target);
  m_frame.ShowExitMode(chosen ? chosen : ReadRegistryInt(L"exit_mode"));
  return chosen;
}

void KeyboardDlg::OnCloseButton() {
  int mode = ReadRegistryInt(L"exit_mode");
  if (mode != kExitModeHide && mode != kExitModeExit) {
    // Left without an answer, the question changes nothing: the window
    // stays as it is.
    mode = AskCloseBehaviour();
    if (mode == 0) return;
  }
  if (mode == kExitModeHide) {
    HideToTray();
    return;
  }
  ExitProgram();
}

void KeyboardDlg::HideToTray() {
  if (m_tray && m_tray->IsShown()) {
    ShowWindow(platform::SW_HIDE);
  } else {
    // Without a window manager the minimised window is withdrawn.
    OnMinimize();
  }
}

void KeyboardDlg::ExitProgram() {
  m_exitCode = 0;
  // A question or menu left open would keep its modal loop, and with it
  // the program, running.
  ClosePopUps();
  CloseAndDestroy();
}
