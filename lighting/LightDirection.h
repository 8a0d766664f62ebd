#pragma once
// The directions a light mode can run in and the number each one is stored
// and sent as.  The light page and the command-line tool both ask here, so
// that a mode offers the same directions everywhere and a direction means
// the same number to the store, the page and the keyboard.
//
// A mode with the left/right bit runs left or right; one with only the
// up/down bit runs up or down.  The command protocol numbers the four
// directions 0-3 (left, right, up, down); the feature protocol counts from 1
// (the family table, device/ProtocolFamily.h, holds the offset).
// Thread rules: any thread; no state.
#include <optional>
#include <string>
#include <vector>

enum class LightDirection { Left, Right, Up, Down };

// The directions a mode with `capabilities` offers: left and right, up and
// down, or none.
std::vector<LightDirection> DirectionsOfMode(int capabilities);

// The stored (and sent) number of `direction` on a keyboard of
// `deviceType`; none when the mode does not offer that direction.
std::optional<int> DirectionValue(int capabilities, int deviceType, LightDirection direction);

// Which of the mode's directions a stored number stands for: the first of
// the pair when it is that one's number, else the second (a stored number
// from before the mode had its pair shows as the second); none when the mode
// has no direction.
std::optional<LightDirection> ShownDirection(int capabilities, int deviceType, int stored);

// "left", "right", "up", "down" and back.
const char* DirectionWord(LightDirection direction);
std::optional<LightDirection> DirectionOfWord(const std::string& word);
