// The hand-over of finished pictures between the render thread and a reader:
// with one colour per frame (style 19 follows the hue, which moves every
// frame), a reader that ever saw two colours in one picture would have read
// a picture while it was being written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "lighting/Visualizer.h"

namespace {

TEST(VisualizerHandOverTest, ReadersNeverSeeAPictureBeingWritten) {
  Visualizer visualizer(nullptr);
  visualizer.ChangeSettings([](VisualizerSettings& s) {
    s.foregroundStyle = 19;
    s.backgroundStyle = 19;
    s.hueStep = 700.0;  // 7 degrees a frame: every frame has a new colour
  });
  EXPECT_FALSE(visualizer.ReadPicture([](const LightPicture&) {}));
  std::atomic<bool> done{false};
  std::thread renderer([&] {
    for (int i = 0; i < 3000; ++i) visualizer.RenderFrame();
    done = true;
  });
  int reads = 0, torn = 0;
  std::uint32_t last = 0;
  int changes = 0;
  while (!done) {
    visualizer.ReadPicture([&](const LightPicture& picture) {
      const std::uint32_t first = picture.cells.front();
      if (!std::all_of(picture.cells.begin(), picture.cells.end(), [&](std::uint32_t c) { return c == first; })) ++torn;
      if (first != last) ++changes;
      last = first;
      ++reads;
    });
  }
  renderer.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(changes, 10) << "the reader should have seen the pictures move on";
  EXPECT_EQ(visualizer.FramesPublished(), 3000);
}

}  // namespace
