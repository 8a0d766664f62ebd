#pragma once
// Asking the user for a profile or macro file, the one way the pages do it:
// the desktop's own chooser where the session offers one, else the
// toolkit's file dialog in the program's look, opening in the home folder
// and showing the "*.xml" files.  A cancelled question returns false and
// leaves everything as it was.
// Thread-safety: UI thread only.
#include <functional>
#include <string>

#include "toolkit/controls/CFileBrowser.h"

class MWindow;

struct FileQuestion {
  bool save = false;
  std::wstring title;       // the window's title
  std::wstring filterName;  // "Profile (*.xml)"
  std::wstring pattern = L"*.xml";
  std::wstring name;        // suggested file name (save)
};

// True with the chosen path; false when cancelled.  The owner is disabled
// while the question is open.
bool AskForFile(MWindow* owner, const FileQuestion& question, std::wstring& path);

// The texts of the toolkit's dialog for a question, by language text id.
FileDialogTexts OwnDialogTexts(const FileQuestion& question, const std::function<std::wstring(int)>& text);

// The toolkit's dialog alone (what AskForFile falls back to).
bool AskWithOwnDialog(MWindow* owner, const FileQuestion& question, std::wstring& path);
