#pragma once
// The gallery's lists window (taviui-gallery --lists): a vertical tab strip
// with three pages (a list box of 30 rows and a combo box; the record list
// with 80 rows; a plain list), and a context menu on a right click in any
// list.  With --screenshot FILE it writes what the window shows after its
// first paint and closes; --page N starts on page N, --open-menu,
// --open-combo and --open-rename open the menu, the drop-down or the
// rename editor once shown (for people taking a screenshot of the whole
// screen).  The menu's "Rename" renames the selected profile.
#include <string>

#include "toolkit/core/Types.h"

namespace gallery {

constexpr int kListsWidth = 760;
constexpr int kListsHeight = 560;

// Where the screenshot test looks.
constexpr unsigned kListsTabId = 49;
constexpr CRect kListsStrip(10, 10, 100, 550);
constexpr int kListsTabHeight = 90;
constexpr CRect kListBoxRect(120, 20, 420, 420);
constexpr CRect kListsComboRect(450, 20, 690, 58);
constexpr CRect kRecordListRect(120, 20, 560, 540);
constexpr int kListBoxRows = 30;
constexpr int kRecordRows = 80;
constexpr unsigned kListsMenuCommand = 1600;

struct ListsOptions {
  std::string screenshot;
  int page = 0;
  bool openMenu = false;
  bool openCombo = false;
  bool openRename = false;
};

int RunLists(const ListsOptions& options);

}  // namespace gallery
