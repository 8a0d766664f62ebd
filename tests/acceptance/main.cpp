// The acceptance journeys share one private X server (1920 x 1080, as a
// desktop has), started before anything opens a display, so that their
// pointer and windows never meet the other tests'.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "platform/UiLoop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PrivateDisplay display;
  if (display.Start("1920x1080x24")) platform::OpenDisplay();
  return RUN_ALL_TESTS();
}
