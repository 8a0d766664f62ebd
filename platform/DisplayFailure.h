#pragma once
// Why the display could not be opened, for the one line the program prints
// about it.
#include <string>

namespace platform {

// After OpenDisplay failed: why, as the X libraries put it (a refusing
// server's reason, for instance), on one line; empty when they said nothing.
std::string DisplayFailure();

}  // namespace platform
