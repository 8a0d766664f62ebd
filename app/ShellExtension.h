#pragma once
// Kestrel's GNOME Shell extension, which tells Kestrel which program's
// window is in front where GNOME publishes no window list (its Wayland
// session).  The package installs it; GNOME runs it only once the user
// has enabled it, which Kestrel cannot do for them.
//
// Pure functions over the environment and the file system; any thread.
#include <string>

// The extension's uuid, as `gnome-extensions enable` takes it.
inline constexpr char kShellExtensionUuid[] = "kestrel-focus@kestrel.org";

// True on a GNOME desktop (XDG_CURRENT_DESKTOP names GNOME).
bool OnGnomeDesktop();

// True when the extension is installed where GNOME Shell looks for it:
// gnome-shell/extensions/<uuid>/ under $XDG_DATA_HOME or one of
// $XDG_DATA_DIRS (default /usr/local/share and /usr/share).
bool ShellExtensionInstalled();

// The one command that enables it.
std::string ShellExtensionEnableCommand();
