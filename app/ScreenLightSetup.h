#pragma once
// The screen light as the main window runs it: the desktop's screen-cast
// permission token is kept in the program's settings file, so that the
// desktop asks the user once and not at every start, and the end of a cast
// (refused or lost) is posted to the window, whose light page goes back to
// the mode shown before and says why.
//
// Thread rules: made on the UI thread; the posting is safe from any thread.
#include <memory>

#include "lighting/ScreenLight.h"
#include "platform/MessageTarget.h"

// The settings file's name of the token.
inline constexpr wchar_t kScreenCastTokenName[] = L"screen_cast_token";

std::unique_ptr<ScreenLight> MakeWindowScreenLight(platform::MessageTarget* window);
