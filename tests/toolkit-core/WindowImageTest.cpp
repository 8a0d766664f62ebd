// The window's image is the memory the X server reads a present from, when
// it comes to the request: a paint starts only once the server has read
// the image of the paint before, so no half-painted picture reaches the
// screen.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "MessagePump.h"

namespace {

class WindowImage : public DisplayTest {};

TEST_F(WindowImage, APaintDrawsOnlyOnceTheServerHasReadThePaintBefore) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Open());
  TestControl* control = dialog.Add(1, CRect(10, 10, 60, 60));
  ASSERT_TRUE(PumpUntil([&] { return control->draws > 0; }));
  platform::Window* window = dialog.GetNativeWindow();
  PaintManager& manager = dialog.GetPaintManager();
  const CRect client = manager.GetClientRect();
  // Painted and presented here, with nothing read from the server since:
  // the put is not reported read yet.
  manager.OnPaint(client);
  if (window->ImagePutsUnread() == 0) GTEST_SKIP() << "the server offers no shared memory";
  std::vector<uint64_t> unreadWhileDrawing;
  control->drawExtra = [&](Canvas&) { unreadWhileDrawing.push_back(window->ImagePutsUnread()); };
  manager.OnPaint(client);
  ASSERT_EQ(unreadWhileDrawing.size(), 1u);
  EXPECT_EQ(unreadWhileDrawing[0], 0u);
  // And the picture is the one drawn.
  EXPECT_EQ(manager.GetPaintImage().GetColor(30, 30) | 0xFF000000, 0xFF2080C0u);
  dialog.DestroyWindow();
}

}  // namespace
