// Holds a recording's keyboard grab until it is killed, having started a
// program that outlives it: the test kills this process and checks that the
// grab went with it.  Prints the started program's process id once the grab
// is in place.
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>

#include "platform/KeyCapture.h"
#include "platform/UiLoop.h"

extern char** environ;

namespace {
class DropMessages : public platform::MessageTarget {
 public:
  void PostMessage(uint32_t, uintptr_t, intptr_t) override {}
};
}  // namespace

int main() {
  if (!platform::OpenDisplay()) return 2;
  DropMessages target;
  auto capture = platform::StartKeyCapture(target, 1654, platform::KeyCaptureMode::Exclusive, 0);
  if (!capture || !capture->IsExclusive()) return 3;
  pid_t child = 0;
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  if (posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ) != 0) return 4;
  std::printf("%d\n", static_cast<int>(child));
  std::fflush(stdout);
  for (;;) pause();
}
