#pragma once
// Writes what the X server shows of a window as a PNG: read back from the
// window, not from what the program drew, so the file is what a person
// sees.  UI thread (the window's).
#include <string>

#include "platform/Window.h"

namespace gallery {

// False when the window could not be read or the file not written.
bool SaveWindowPicture(platform::Window& window, const std::string& file);

}  // namespace gallery
