#pragma once
// The tray icon as an XEmbed client of the freedesktop system tray: a small
// window of ours that the tray manager (the owner of _NET_SYSTEM_TRAY_S<n>)
// takes into its own window.  It paints the picture over the tray's
// background and turns presses into the callback message.
// UI thread only (its events come through the window system's loop).
#include <X11/Xlib.h>

#include <atomic>
#include <memory>

#include "platform/TrayIcon.h"

namespace platform {

class XEmbedTrayIcon : public TrayIcon {
 public:
  // Null when no tray manager owns the selection or docking fails.
  static std::unique_ptr<XEmbedTrayIcon> Create(const TrayIconOptions& options);
  ~XEmbedTrayIcon() override;

  TrayHost Host() const override { return TrayHost::XEmbed; }
  bool IsShown() const override { return m_shown.load(); }
  void SetTip(const std::wstring& tip) override;
  TrayIconPlace Place() const override;

 private:
  explicit XEmbedTrayIcon(const TrayIconOptions& options);
  bool Dock(::Window manager);
  void OnIconEvent(XEvent& event);
  void OnManagerEvent(XEvent& event);
  void Paint();
  void Notify(intptr_t what);
  // Asks for a square of `size` pixels.
  void SetSizeHints(int size);
  void HostGone();

  TrayIconOptions m_options;
  ::Window m_window = 0;
  ::Window m_manager = 0;
  Visual* m_visual = nullptr;
  int m_depth = 0;
  Colormap m_colormap = 0;
  bool m_argb = false;
  int m_width = 0;
  int m_height = 0;
  int m_hintedSize = 0;
  std::atomic<bool> m_shown{false};
};

}  // namespace platform
