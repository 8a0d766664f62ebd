#pragma once
// The two window messages the program accepts from outside as well: other
// components send them through the instance channel, and the main window
// handles them like its own.  Plain values; any thread.
#include <cstdint>

namespace OutsideMessage {
constexpr std::uint32_t SoftwareAction = 1092;   // wParam: the id of the software action to run
constexpr std::uint32_t ShutdownRequest = 1691;  // wParam kShutdownValue ends the program
// The value of ShutdownRequest that asks the program to end.
constexpr std::uintptr_t kShutdownValue = 610;
}  // namespace OutsideMessage
