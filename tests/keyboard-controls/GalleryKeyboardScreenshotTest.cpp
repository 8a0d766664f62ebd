// The gallery's keyboard windows as the X server shows them: the shipped
// keyboard in each drawing mode and the key function list, probed at the
// keys the gallery marks.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KeyboardTestSupport.h"

extern char** environ;

namespace {

// Where the gallery puts the keyboard control, and so the picture.
constexpr CRect kGalleryKeyboard(10, 20, 1090, 400);

Canvas Screenshot(const std::vector<std::string>& options) {
  const std::string program = KESTREL_RUNTIME_DIR "/taviui-gallery";
  const std::string path = ::testing::TempDir() + "/gallery-keyboard.png";
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--screenshot");
  args.push_back(path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Canvas::FromPng(bytes.data(), bytes.size());
}

TEST(GalleryKeyboardScreenshot, EachModeShowsItsMarks) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (DISPLAY is not set): the gallery runs under Xvfb";
  const KeyboardLayout layout = ShippedLayout();
  const int left = kGalleryKeyboard.left + (kGalleryKeyboard.Width() - layout.Width()) / 2;
  auto key = [&](uint32_t code) {
    for (const KeyItem& k : layout.Keys()) {
      if (k.code == code) {
        return CRect(left + k.rect.left, kGalleryKeyboard.top + k.rect.top, left + k.rect.right,
                     kGalleryKeyboard.top + k.rect.bottom);
      }
    }
    return CRect();
  };
  const CRect a = key(0x04), space = key(0x2C), f = key(0x09);
  // The gallery's rainbow runs over six sixths of the picture's width; Esc,
  // the leftmost key, lies early in the red-to-yellow sixth.
  const int escGreen = (key(0x29).left - left) * 6 * 255 / layout.Width();
  EXPECT_GT(escGreen, 0);
  EXPECT_LT(escGreen, 255);
  auto topEdge = [](const CRect& r) { return CPoint((r.left + r.right) / 2, r.top); };
  struct Probe {
    int mode;
    CPoint at;
    bool equal;
    ARGB colour;
    const char* what;
  };
  const Probe probes[] = {
      {100, CPoint(a.left + 2, a.bottom - 3), true, KeyboardCtrl::kGridFill, "grid fill of A"},
      {101, topEdge(a), true, KeyboardCtrl::kAssignOutline, "checked A outlined"},
      {101, topEdge(f), false, KeyboardCtrl::kAssignOutline, "unchecked F plain"},
      {102, topEdge(key(0x29)), true, 0xFF00FFFF, "first key of the frame fully lit"},
      {103, topEdge(space), true, 0xFF000000, "space switched off"},
      {104, topEdge(key(0x29)), true, ArgbFromColorRef(RGB(255, escGreen, 0)), "Esc near the red end of the rainbow"},
  };
  int shotMode = 0;
  Canvas shot;
  for (const Probe& p : probes) {
    if (p.mode != shotMode) {
      shot = Screenshot({"--keyboard", std::to_string(p.mode)});
      shotMode = p.mode;
      ASSERT_TRUE(shot.IsValid()) << p.mode;
    }
    if (p.equal) {
      EXPECT_EQ(shot.GetColor(p.at.x, p.at.y), p.colour) << p.mode << ": " << p.what;
    } else {
      EXPECT_NE(shot.GetColor(p.at.x, p.at.y), p.colour) << p.mode << ": " << p.what;
    }
  }
}

TEST(GalleryKeyboardScreenshot, KeyFunctionListShowsTheCheckedEntry) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (DISPLAY is not set): the gallery runs under Xvfb";
  const Canvas shot = Screenshot({"--keyfunc"});
  ASSERT_TRUE(shot.IsValid());
  // The list stands at (20, 30); "A" (88-124, 142-170) is checked, "S" next
  // to it is not: their caps differ at the same place.
  const ARGB checked = shot.GetColor(20 + 92, 30 + 146);
  const ARGB plain = shot.GetColor(20 + 131, 30 + 146);
  EXPECT_NE(checked, plain);
  // The icon row draws its icons: the centre of "play/pause" is not the cap.
  EXPECT_NE(shot.GetColor(20 + 4 * 50 + 21, 30 + 14), shot.GetColor(20 + 4 * 50 + 3, 30 + 3));
}

}  // namespace
