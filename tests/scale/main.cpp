// The scale journeys share one private X server, large enough for the main
// window at twice its size, started before anything opens a display.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "platform/UiLoop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PrivateDisplay display;
  if (display.Start("3000x2000x24")) platform::OpenDisplay();
  return RUN_ALL_TESTS();
}
