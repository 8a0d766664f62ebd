#pragma once
// Writing a whole buffer to a file descriptor: write(2) and send(2) may take
// only part of it, or be interrupted by a signal before taking anything,
// and every writer of this program wants all of it or a failure.
// Any thread; the descriptor belongs to the caller.
#include <string_view>

namespace platform {

// Writes every byte of `bytes` to `fd`; false when a write fails for
// another reason than a signal (errno tells which) or takes nothing.
bool WriteAll(int fd, std::string_view bytes);

// The same for a connected socket; a peer that went away gives false
// instead of a SIGPIPE that would end the program.
bool SendAll(int fd, std::string_view bytes);

}  // namespace platform
