#include "platform/TrayIcon.h"

#include "platform/linux/ui/StatusNotifierIcon.h"
#include "platform/linux/ui/XEmbedTrayIcon.h"

namespace platform {

std::unique_ptr<TrayIcon> TrayIcon::Create(const TrayIconOptions& options) {
  // The D-Bus item first: desktops that offer both show it the better way
  // (and GNOME's extension shows nothing else).
  if (auto icon = CreateStatusNotifierIcon(options)) return icon;
  return XEmbedTrayIcon::Create(options);
}

}  // namespace platform
