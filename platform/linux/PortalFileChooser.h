#pragma once
// The freedesktop portal's FileChooser (org.freedesktop.portal.Desktop on
// the session bus), through libdbus (PortalRequest.h).  Used by
// AskDesktopForFile; Unavailable when there is no session bus or no portal
// on it, or when the portal fails without the user's answer.
// Thread-safety: the calling thread only.
#include <functional>
#include <string>

#include "platform/DesktopFileChooser.h"

namespace platform {

DesktopChoice AskPortalForFile(const DesktopFileQuestion& question, std::wstring& path,
                               const std::function<void()>& wait);

}  // namespace platform
