#pragma once
// The program's icon in the desktop's tray.  Two hosts are known, tried in
// this order:
//  - a StatusNotifierItem on the D-Bus session bus, where a
//    org.kde.StatusNotifierWatcher runs and says a host shows its items
//    (KDE, GNOME with the AppIndicator extension, most panels);
//  - the freedesktop XEmbed system tray: a small window docked into the
//    window that owns the selection _NET_SYSTEM_TRAY_S<screen>.
// Without either there is no icon (Create returns null), and the caller must
// not hide its window where nothing could bring it back.
//
// What the user does with the icon reaches the owner window as the callback
// message, posted, with lParam saying what happened: WM_LBUTTONDOWN to
// activate (show the window), WM_RBUTTONUP to ask for the menu, and
// kTrayHostGone when the host went away and the icon is no longer seen.
// An XEmbed icon, whose tray shows no tips of its own, also says when the
// pointer rests on it (WM_MOUSEHOVER; Place says where it is) and leaves it
// (WM_MOUSELEAVE), so that the owner can show the tip itself.
//
// Threads: Create and the destructor belong to the UI thread.  The D-Bus
// host answers on a thread of its own, which only posts to the owner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

enum class TrayHost { StatusNotifier, XEmbed };

// The icon's place on the screen; empty where the host does not say.
struct TrayIconPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// lParam of the callback message when the host has gone.
constexpr intptr_t kTrayHostGone = 0;
// lParam of a TrayHostWatch's message: a tray host may have arrived.
constexpr intptr_t kTrayHostArrived = -1;

struct TrayIconOptions {
  WindowHandle owner = 0;
  uint32_t callbackMessage = 0;
  // A short stable name of the program (the item's Id), and the tip text.
  std::wstring name;
  std::wstring tip;
  // The picture: premultiplied ARGB, top-down rows.
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;

  // The icon with the first host that takes it; null when there is none.
  static std::unique_ptr<TrayIcon> Create(const TrayIconOptions& options);

  virtual TrayHost Host() const = 0;
  // False once the host has gone.  Any thread.
  virtual bool IsShown() const = 0;
  // A new tip text (the keyboard's state), for hosts that show it.
  virtual void SetTip(const std::wstring& tip) = 0;
  // Where the icon is on the screen, for a tip of the owner's.
  virtual TrayIconPlace Place() const { return {}; }
};

// Tells the owner when a tray host may have come (a panel started after the
// program, or restarted): the owner's message is posted with lParam
// kTrayHostArrived when an XEmbed tray takes its selection (the MANAGER
// message on the root window) or when an org.kde.StatusNotifierWatcher
// takes its name or says a host registered with it (one long-lived
// session-bus connection).  Nothing is polled: the program sleeps until a
// host comes.
//
// Threads: Start and the destructor belong to the UI thread; the bus is
// read on a thread of the watch's own, which only posts to the owner.
class TrayHostWatch {
 public:
  virtual ~TrayHostWatch() = default;
  // Never null: a watch without a session bus watches the X display only.
  static std::unique_ptr<TrayHostWatch> Start(WindowHandle owner, uint32_t message);
};

}  // namespace platform
