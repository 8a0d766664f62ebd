// The gallery's lists window, read back from the X server: the tab strip,
// the list box with its selected row, the combo box and the record list
// scrolled to its end with its selection frame, at known points.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/taviui-gallery/GalleryLists.h"
#include "toolkit/core/Canvas.h"
#include "toolkit/core/Manager.h"

extern char** environ;

namespace {

Canvas Screenshot(int page) {
  const std::string path = ::testing::TempDir() + "/gallery-lists-" + std::to_string(page) + ".png";
  const std::string program = KESTREL_RUNTIME_DIR "/taviui-gallery";
  const std::string pageText = std::to_string(page);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--lists"),
                             const_cast<char*>("--page"),        const_cast<char*>(pageText.c_str()),
                             const_cast<char*>("--screenshot"),  const_cast<char*>(path.c_str()),
                             nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return Canvas();
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Canvas();
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Canvas::FromPng(bytes.data(), bytes.size());
}

bool Near(ARGB a, ARGB b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) return false;
  }
  return true;
}

// True when some pixel of the rectangle is near the colour.
bool Shows(const Canvas& shot, CRect r, ARGB colour) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (Near(shot.GetColor(x, y), colour)) return true;
    }
  }
  return false;
}

constexpr ARGB kBack = 0xFF090D13;        // the dialog's back colour
constexpr ARGB kCaptionLit = 0xFF11A9FD;  // a lit tab caption
constexpr ARGB kCaption = 0xFFFFFFFF;

TEST(GalleryListsScreenshot, ListPageShowsTheSelectedRowTheComboAndTheLitTab) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: the gallery runs under Xvfb";
  const Canvas shot = Screenshot(0);
  ASSERT_TRUE(shot.IsValid());
  ASSERT_EQ(shot.Width(), gallery::kListsWidth);
  using gallery::kListBoxRect;
  // Row 3 ("Profile 3", selected) is filled; row 2 is not.
  EXPECT_TRUE(Near(shot.GetColor(kListBoxRect.left + 250, kListBoxRect.top + 2 * 32 + 3), Manager::GetSelectColor()));
  EXPECT_TRUE(Near(shot.GetColor(kListBoxRect.left + 250, kListBoxRect.top + 32 + 3), kBack));
  // Its text is drawn in white over the fill.
  EXPECT_TRUE(Shows(shot, CRect(kListBoxRect.left + 50, kListBoxRect.top + 64, kListBoxRect.left + 120,
                                kListBoxRect.top + 96), 0xFFFFFFFF));
  // The combo box picture covers its rectangle.
  EXPECT_FALSE(Near(shot.GetColor(gallery::kListsComboRect.left + 20, gallery::kListsComboRect.top + 3), kBack));
  // The first tab's caption is lit, the second's is not.
  const CRect tab0(gallery::kListsStrip.left, gallery::kListsStrip.top + 45, gallery::kListsStrip.right,
                   gallery::kListsStrip.top + gallery::kListsTabHeight);
  const CRect tab1(tab0.left, tab0.top + gallery::kListsTabHeight + 1, tab0.right,
                   tab0.bottom + gallery::kListsTabHeight + 1);
  EXPECT_TRUE(Shows(shot, tab0, kCaptionLit));
  EXPECT_FALSE(Shows(shot, tab1, kCaptionLit));
  EXPECT_TRUE(Shows(shot, tab1, kCaption));
}

TEST(GalleryListsScreenshot, RecordPageShowsTheLastRowsAndTheSelectionFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: the gallery runs under Xvfb";
  const Canvas shot = Screenshot(1);
  ASSERT_TRUE(shot.IsValid());
  using gallery::kRecordListRect;
  // Scrolled to the end: the selected row (third from last) ends 82 px
  // above the list's bottom; its frame runs along its left edge.
  const int top = kRecordListRect.bottom - 3 * 41;
  EXPECT_TRUE(Near(shot.GetColor(kRecordListRect.left, top + 20), Manager::GetSelectColor()));
  EXPECT_TRUE(Near(shot.GetColor(kRecordListRect.left, top - 20), kBack));
  // The three columns of the last row all carry text.
  const int last = kRecordListRect.bottom - 41;
  for (const CRect column : {CRect(0, 0, 160, 41), CRect(180, 0, 280, 41), CRect(300, 0, 420, 41)}) {
    EXPECT_TRUE(Shows(shot, CRect(kRecordListRect.left + column.left, last + 5, kRecordListRect.left + column.right,
                                  last + 36), kCaption))
        << column.left;
  }
}

}  // namespace
