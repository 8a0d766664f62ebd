#include "app/TrayController.h"

#include <memory>
#include <utility>

#include "app/AppMessages.h"
#include "app/Language.h"
#include "platform/UiLoop.h"
#include "toolkit/controls/MenuWnd.h"
#include "toolkit/core/Image.h"
#include "toolkit/core/MDialog.h"
#include "toolkit/core/MRender.h"
#include "toolkit/core/Manager.h"
#include "toolkit/core/SkinFolder.h"
#include "toolkit/core/ToolTipWindow.h"

namespace {

constexpr int kMenuCloseBehaviourText = 10;
constexpr int kMenuExitText = 11;
// The tip holds at most this many characters.
constexpr size_t kTipLength = 127;
constexpr int kMenuWidth = 200;
constexpr int kMenuMargin = 30;

std::wstring Text(int id) { return GetLanguageString(kLanguageSection, id); }

}  // namespace

TrayController::TrayController(MDialog& window, Host host) : m_window(window), m_host(std::move(host)) {}

TrayController::~TrayController() = default;

void TrayController::Add() {
  if (m_tray) return;
  // Watched before the first try, so that a host coming in between is not
  // missed.
  if (!m_trayWatch) m_trayWatch = platform::TrayHostWatch::Start(m_window.GetSafeHwnd(), AppMessage::TrayCallback);
  // Made once: the tries when a host comes reuse it.
  if (m_trayOptions.owner == 0) m_trayOptions = Options();
  m_tray = platform::TrayIcon::Create(m_trayOptions);
}

platform::TrayIconOptions TrayController::Options() {
  platform::TrayIconOptions options;
  options.owner = m_window.GetSafeHwnd();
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

void TrayController::Retry() {
  if (m_host.closing()) return;
  // A StatusNotifier icon whose watcher went registers again by itself
  // when a watcher comes back; an XEmbed one is gone for good.
  if (m_tray && (m_tray->IsShown() || m_tray->Host() == platform::TrayHost::StatusNotifier)) return;
  m_tray.reset();
  Add();
}

void TrayController::Remove() {
  m_trayWatch.reset();
  m_tray.reset();
}

std::wstring TrayController::TipText() { return Manager::GetDeviceName() + L": " + m_host.stateText(); }

void TrayController::ShowTip() {
  platform::Window* window = m_window.GetNativeWindow();
  if (!window || !m_tray) return;
  const platform::TrayIconPlace icon = m_tray->Place();
  if (icon.width <= 0 || icon.height <= 0) return;
  const std::wstring tip = TipText();
  m_tray->SetTip(tip);
  if (!m_trayTip) m_trayTip = std::make_unique<ToolTipWindow>(window);
  // The tip places itself below a rectangle of the window's client area
  // (above it at the bottom of the screen): the icon's, wherever it is.
  const platform::Point origin = window->ClientToScreen({0, 0});
  m_trayTip->Show(tip, CRect(icon.x - origin.x, icon.y - origin.y, icon.x - origin.x + icon.width,
                             icon.y - origin.y + icon.height));
}

void TrayController::UpdateTip() {
  if (m_tray && !m_host.closing()) m_tray->SetTip(TipText());
}

void TrayController::HideTip() {
  if (m_trayTip) m_trayTip->Hide();
}

void TrayController::DropTip() { m_trayTip.reset(); }

void TrayController::OnCallback(intptr_t what) {
  if (what != platform::WM_MOUSEHOVER) HideTip();
  switch (what) {
    case platform::WM_MOUSEHOVER:
      ShowTip();
      break;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK:
      ShowWindowFromTray();
      break;
    case platform::WM_RBUTTONUP:
      ShowMenu();
      break;
    case platform::kTrayHostGone:
      // Nothing could bring a hidden window back now.
      if (!m_window.IsWindowVisible() && !m_window.IsIconic()) m_window.ShowWindow(platform::SW_SHOWMINIMIZED);
      break;
    case platform::kTrayHostArrived:
      Retry();
      break;
    default:
      break;
  }
}

void TrayController::ShowWindowFromTray() {
  m_window.ShowWindow(platform::SW_SHOWNORMAL);
  m_window.BringToTop();
  m_window.SetFocus();
}

void TrayController::ShowMenu() {
  // One menu at a time: a second click while it is open only closes it.
  if (!platform::FindWindowsByTitle(L"Menu Window").empty()) return;
  const platform::Point at = platform::GetCursorPos();
  MenuWnd* menu = MenuWnd::New(&m_window);
  menu->Create(m_window.GetSafeHwnd(), CPoint(at.x, at.y), AppMessage::TrayMenuCommand, L"", kMenuMargin, kMenuWidth,
               BACK_MODE_FRAME);
  menu->AddMenu(Text(kMenuCloseBehaviourText), AppMessage::TrayMenuItem::CloseBehaviour);
  menu->AddMenu(Text(kMenuExitText), AppMessage::TrayMenuItem::Exit);
  menu->ShowModal(1);
}

void TrayController::OnMenuCommand(unsigned item) {
  if (item == AppMessage::TrayMenuItem::CloseBehaviour) {
    m_host.askCloseBehaviour();
  } else if (item == AppMessage::TrayMenuItem::Exit) {
    m_host.exitProgram();
  }
}
