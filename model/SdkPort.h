#pragma once
// The loopback port the OpenRGB SDK server listens on unless the user
// chose another: the port OpenRGB clients try first.  Plain value; any
// thread.
#include <cstdint>

constexpr std::uint16_t kSdkDefaultPort = 6742;
