#pragma once
// Starting a program when the user logs in, where the Windows build writes
// the Run key: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<program name>.desktop (default
// ~/.config/autostart/), which desktop sessions read at login.
//
// Any thread; nothing is cached, every call looks at the file system.
#include <string>
#include <vector>

namespace platform {

// Where the entry of `programName` lives (the name made safe with
// FileNameFrom).
std::wstring AutostartEntryPath(const std::wstring& programName);

// True when the entry exists and the session would start it: an entry that
// says Hidden=true or X-GNOME-Autostart-enabled=false counts as off.
bool IsAutostartEnabled(const std::wstring& programName);

// Writes the entry (replacing one that is there, in one step): it starts
// `executable` with `arguments`.  The autostart folder is made when
// missing.  False, with nothing changed, when the folder or file cannot be
// written or a path or argument holds a control character.
bool EnableAutostart(const std::wstring& programName, const std::wstring& executable,
                     const std::vector<std::wstring>& arguments);

// Removes the entry; true when there is none afterwards.
bool DisableAutostart(const std::wstring& programName);

// The running program's own executable (/proc/self/exe): the file now at
// its path when it was replaced while running; empty when unknown or gone.
std::wstring ExecutableFile();

// One argument of a desktop entry's Exec line, quoted as the desktop entry
// format wants it: in double quotes when it holds anything beyond letters,
// digits and "-_./=:,+", with '"', '`', '$' and '\' escaped inside, and every
// '%' doubled.  The result is the value text, before the file's own escaping
// of '\'.
std::wstring QuoteExecArgument(const std::wstring& argument);

}  // namespace platform
