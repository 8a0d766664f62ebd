#pragma once
// The words for how the program in front is followed, shown by the rules
// dialog and the settings page: one place, so both say the same.
// UI thread (reads the language file).
#include <string>

#include "app/FocusProfiles.h"

// "Following windows through: GNOME Shell extension".
std::wstring FollowingThroughText(FocusFeed feed);

// On GNOME, when Kestrel's shell extension is installed but has not
// spoken (not enabled, or GNOME has not loaded it): what to do, with the
// command that enables it.  Empty otherwise.
std::wstring ShellExtensionHint(FocusFeed feed);
