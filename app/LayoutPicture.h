#pragma once
// Puts a keyboard layout on a keyboard picture: the layout's image at its
// size and one item for each of its keys, in place of any there were.
// UI thread.
class KeyboardCtrl;
class KeyboardLayout;

void ShowLayout(KeyboardCtrl& keyboard, const KeyboardLayout& layout);
