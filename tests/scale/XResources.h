#pragma once
// The display's X resource database (the RESOURCE_MANAGER property of the
// root window), as a desktop's settings daemon or xrdb sets it.  An empty
// text removes it.  Kept apart from the tests: Xlib's macros and
// GoogleTest's names do not mix in one file.
#include <string>

void SetXResources(const std::string& text);
