// The simulated keyboard is plugged and unplugged through its control file:
// no hidraw node comes or goes, so neither udev nor the kernel's uevents
// ever tell of it.  A program run with this library follows it by looking
// at the HID devices every two seconds, unless KESTREL_DEVICE_MONITOR
// already names a source.  This runs as the library is loaded, before the
// program's main and before any of its threads.
#include <cstdlib>

namespace {

__attribute__((constructor)) void FollowPlugsByPolling() { setenv("KESTREL_DEVICE_MONITOR", "poll", 0); }

}  // namespace
