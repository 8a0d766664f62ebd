#pragma once
// What a screen reader says about a key of the keyboard picture besides
// its name: on the key pages the function the key has ("Caps Lock: Mute"),
// on the light page the colour it shows, in words ("red"), in the language
// in force.
// UI thread.
#include <string>

#include "toolkit/controls/KeyboardCtrl.h"

// The nearest of the few colour words (red, orange, … white, off) for a
// stored colour (red in the low byte).
std::wstring ColourWords(COLORREF colour);
// The words for one key in the picture's drawing mode.
std::wstring SpeakKey(const KEY_INFO& key, int mode);
