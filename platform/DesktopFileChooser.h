#pragma once
// The desktop's own file chooser, where the session offers one: the
// freedesktop portal's FileChooser over D-Bus, else zenity or kdialog found
// on PATH (in that order).  The caller keeps its window loop turning through `wait`, which
// is called every few milliseconds until the chooser has answered.
// Thread-safety: the calling thread only (the UI thread in the program).
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct DesktopFileQuestion {
  bool save = false;
  std::wstring title;
  std::wstring filterName;  // "Profile (*.xml)"
  std::wstring pattern;     // "*.xml"
  std::wstring folder;      // where the chooser opens
  std::wstring name;        // suggested file name (save)
  unsigned long parentWindow = 0;  // the asking window (its X window id), 0 for none
};

enum class DesktopChoice {
  Chosen,       // `path` holds the file
  Cancelled,    // the user closed the chooser
  Unavailable,  // no chooser could be started: use the program's own
};

DesktopChoice AskDesktopForFile(const DesktopFileQuestion& question, std::wstring& path,
                                const std::function<void()>& wait);

// The command line of a chooser program found on `searchPath` (a PATH
// value): zenity first, then kdialog; empty when neither is there.
std::vector<std::string> ChooserCommand(const DesktopFileQuestion& question, const std::string& searchPath);

}  // namespace platform
