// The gallery's controls window read back from the X server: each control
// in each state shows the slice of its skin picture (or the colours) that
// state stands for.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/taviui-gallery/GalleryControls.h"
#include "toolkit/core/Canvas.h"

extern char** environ;

namespace {

using namespace gallery;

int RunGallery(const std::string& screenshot) {
  const std::string program = KESTREL_RUNTIME_DIR "/taviui-gallery";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--controls"),
                             const_cast<char*>("--screenshot"), const_cast<char*>(screenshot.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Canvas LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Canvas::FromPng(bytes.data(), bytes.size());
}

Canvas Skin(const char* name) { return LoadPng(std::string(KESTREL_RUNTIME_DIR "/skins/theme1/") + name); }

bool Near(ARGB a, ARGB b, int tolerance = 3) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

class GalleryControlsScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    const std::string path = ::testing::TempDir() + "/gallery-controls.png";
    if (RunGallery(path) == 0) shot = new Canvas(LoadPng(path));
  }
  static void TearDownTestSuite() {
    delete shot;
    shot = nullptr;
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: the gallery runs under Xvfb";
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(shot->IsValid());
    ASSERT_EQ(shot->Width(), kControlsWidth);
    ASSERT_EQ(shot->Height(), kControlsHeight);
  }
  ARGB At(int x, int y) const { return shot->GetColor(x, y) | 0xFF000000; }
  // Every opaque pixel of slice `state` of a picture drawn at its own size
  // with its top-left at (x, y) must show unchanged.
  void ExpectSlice(const Canvas& picture, int states, int state, int x, int y, const char* what) {
    const int sliceWidth = picture.Width() / states;
    int compared = 0, wrong = 0;
    for (int py = 0; py < picture.Height(); ++py) {
      for (int px = 0; px < sliceWidth; ++px) {
        const ARGB p = picture.GetColor(state * sliceWidth + px, py);
        if ((p >> 24) != 0xFF) continue;
        ++compared;
        if (!Near(At(x + px, y + py), p)) ++wrong;
      }
    }
    EXPECT_GT(compared, 20) << what;
    EXPECT_EQ(wrong, 0) << what << " state " << state;
  }
  static Canvas* shot;
};

Canvas* GalleryControlsScreenshot::shot = nullptr;

TEST_F(GalleryControlsScreenshot, CheckAndRadioBoxesShowTheSliceOfTheirState) {
  const Canvas check = Skin("btn_checkbox.png"), radio = Skin("btn_radiobox.png");
  ASSERT_TRUE(check.IsValid());
  const int states[kStateColumns] = {0, 1, 2, 4, 3};
  for (int c = 0; c < kStateColumns; ++c) {
    const int boxTop = (kCheckSize.cy - check.Height()) / 2;
    ExpectSlice(check, 8, states[c], ColumnX(c), kCheckRow + boxTop, "check box");
    ExpectSlice(radio, 8, states[c], ColumnX(c), kRadioRow + boxTop, "radio button");
  }
}

TEST_F(GalleryControlsScreenshot, ImageButtonsShowTheSliceOfTheirState) {
  const Canvas add = Skin("imgbtn_add.png");
  ASSERT_TRUE(add.IsValid());
  const int states[] = {0, 1, 2, -1, 3};
  for (int c = 0; c < kStateColumns; ++c) {
    if (states[c] >= 0) ExpectSlice(add, 4, states[c], ColumnX(c), kImageButtonRow, "image button");
  }
}

TEST_F(GalleryControlsScreenshot, ButtonColumnsDifferAndTheFocusedOneIsMarked) {
  // The same point of the frame in the four states: four different pixels.
  std::vector<ARGB> seen;
  for (int c : {kNormal, kHover, kPressed, kDisabled}) {
    const ARGB p = At(ColumnX(c) + 4, kButtonRow + kButtonSize.cy / 2);
    for (ARGB other : seen) EXPECT_NE(p, other) << "column " << c;
    seen.push_back(p);
  }
  // The focus mark: the accent ring just outside the focused button, dark
  // outside it; none beside the others.
  const int x = ColumnX(kChecked), y = kButtonRow + kButtonSize.cy / 2;
  EXPECT_EQ(At(x - 2, y), 0xFF10A8FD);
  EXPECT_EQ(At(x - 3, y), 0xFF000000);
  EXPECT_NE(At(ColumnX(kNormal) - 2, y), 0xFF10A8FD);
  // The badge of the update button in the hover column: red at the disc's
  // left part, off the "1".
  EXPECT_TRUE(Near(At(ColumnX(kHover) + kButtonSize.cx - 13, kUpgradeRow + 8), 0xFFFF0000, 8));
  EXPECT_FALSE(Near(At(ColumnX(kNormal) + kButtonSize.cx - 13, kUpgradeRow + 8), 0xFFFF0000, 8));
}

TEST_F(GalleryControlsScreenshot, SwatchesShowTheirRingPerState) {
  const ARGB colour = ArgbFromColorRef(kSwatchColour);
  for (int c = 0; c < kStateColumns; ++c) {
    const int x = ColumnX(c), y = kSwatchRow;
    EXPECT_EQ(At(x + kSwatchSize.cx / 2, y + kSwatchSize.cy / 2), colour) << c;
    const ARGB ring = At(x + 1, y + 1);
    if (c == kNormal) EXPECT_NE(ring, 0xFFF5F5F5);
    else if (c == kDisabled) EXPECT_EQ(ring, 0xFF808080);
    else EXPECT_EQ(ring, 0xFFF5F5F5) << c;  // hover, pressed and checked
  }
}

}  // namespace
