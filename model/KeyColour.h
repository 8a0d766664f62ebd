#pragma once
// One key's colour as the light sources make it and the colour buffers
// send it.  Plain value; any thread.
#include <cstdint>

// A key code with its colour (Windows RGB layout).
struct KeyColour {
  std::uint32_t code = 0;
  std::uint32_t rgb = 0;
};
