#pragma once
// The main window's tray icon: shown with the first tray that takes it (and
// again when a tray comes back), its tip with the keyboard's state, its
// menu, and what a click on it does.  UI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/TrayIcon.h"

class MDialog;
class ToolTipWindow;

class TrayController {
 public:
  // What the icon asks of the window that owns it.
  struct Host {
    // "K87 connected, Profile 2": the keyboard's state, without the name.
    std::function<std::wstring()> stateText;
    // The menu's "close behaviour": the question of what the close button does.
    std::function<void()> askCloseBehaviour;
    // The menu's "exit": the program ends.
    std::function<void()> exitProgram;
    // Whether the window is going: the icon then changes no more.
    std::function<bool()> closing;
  };

  TrayController(MDialog& window, Host host);
  ~TrayController();
  TrayController(const TrayController&) = delete;
  TrayController& operator=(const TrayController&) = delete;

  // Shows the icon with the first tray that takes it; while none does (the
  // panel starts after us at login, or it was restarted) it tries again
  // when the tray host watch says a host came.
  void Add();
  void Remove();
  // Null while there is no icon.
  const platform::TrayIcon* Icon() const { return m_tray.get(); }
  // Whether a tray shows the icon now, so that a hidden window can come back.
  bool IsShown() const { return m_tray && m_tray->IsShown(); }
  // The icon's message (AppMessage::TrayCallback's lParam).
  void OnCallback(intptr_t what);
  // The menu's choice (AppMessage::TrayMenuCommand's lParam).
  void OnMenuCommand(unsigned item);
  // Gives the tray the keyboard's state as the icon's tip.
  void UpdateTip();
  // The tip window goes (the main window is closing).
  void DropTip();

 private:
  void Retry();
  std::wstring TipText();
  // Below (or above) the icon, where the tray says it is.
  void ShowTip();
  void HideTip();
  void ShowMenu();
  // Back from the tray (or from the task bar): shown, on top, focused.
  void ShowWindowFromTray();
  // The icon's owner, messages, name, tip and picture (Kestrel.ico).
  platform::TrayIconOptions Options();

  MDialog& m_window;
  Host m_host;
  std::unique_ptr<platform::TrayIcon> m_tray;
  std::unique_ptr<platform::TrayHostWatch> m_trayWatch;
  platform::TrayIconOptions m_trayOptions;
  // The tip shown while the pointer rests on an XEmbed tray icon.
  std::unique_ptr<ToolTipWindow> m_trayTip;
};
