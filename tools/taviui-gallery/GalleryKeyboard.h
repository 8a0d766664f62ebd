#pragma once
// The gallery's keyboard windows: the shipped K87 keyboard picture in one
// of its drawing modes (100-104), or the key function list, for people to
// look at and for screenshots (taviui-gallery --keyboard MODE / --keyfunc,
// with --screenshot FILE).
#include <string>

namespace gallery {

constexpr int kKeyboardWindowWidth = 1100;
constexpr int kKeyboardWindowHeight = 420;
constexpr int kKeyFuncWindowWidth = 960;
constexpr int kKeyFuncWindowHeight = 300;

// Returns the exit code: 0, or 1 when the window or the screenshot failed.
int RunKeyboard(int mode, const std::string& screenshot);
int RunKeyFunctions(const std::string& screenshot);

}  // namespace gallery
